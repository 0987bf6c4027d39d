#pragma once
// frm_Tamsel汇总表: the quantity statistics table of the survey for chosen divisions and a year, with preview,
// print and Excel export.
#include "reports/ReportWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class SurveyStatisticsWindow;
}

class SurveyStatisticsWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    explicit SurveyStatisticsWindow(QWidget *parent = nullptr);
    ~SurveyStatisticsWindow() override;

    // The chosen divisions, as the picker returned them (comma-separated, same order).
    void setDivisions(const QString &codes, const QString &names) { setChoice(codes, names); }
    QStringList divisionCodes() const { return choiceCodes(); }
    void chooseDivisions() { choose(); } // CMDDWBM

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    std::unique_ptr<Ui::SurveyStatisticsWindow> m_ui;
};

} // namespace kv
