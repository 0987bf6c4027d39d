#pragma once
// frm_Tamsel汇总表: the quantity statistics table of the survey for chosen divisions and a year, with preview,
// print and Excel export.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace kv {

class SheetView;
class Workbook;

namespace Ui {
class SurveyStatisticsWindow;
}

class SurveyStatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyStatisticsWindow(QWidget *parent = nullptr);
    ~SurveyStatisticsWindow() override;

    void setTitleCaption(const QString &caption);
    void setTitleCllName(const QString &templateName);

    // The chosen divisions, as the picker returned them (comma-separated, same order).
    void setDivisions(const QString &codes, const QString &names);
    QStringList divisionCodes() const { return m_codes; }

    void chooseDivisions(); // CMDDWBM
    bool query();           // CmdOk
    void chooseColour();    // cmdColor
    void preview();         // cmdYL
    void print();           // cmdPrint
    bool exportExcel();     // CMDEXCELOUT

    Workbook &workbook() const;
    SheetView *sheetView() const;

private:
    void openTemplate();
    void loadYears();

    std::unique_ptr<Ui::SurveyStatisticsWindow> m_ui;
    QString m_templateName = QStringLiteral("Korvath数量统计表.cll");
    QStringList m_codes;
    QStringList m_names;
};

} // namespace kv
