#pragma once
// frm_按行政区划统计窗口: the project lists by division (分省发文表, 审核过程情况统计表). The chosen divisions get a
// sheet each, listing the projects that the chosen review (expert, central, both or either) gave the chosen state.
#include "reports/ProjectLists.h"
#include "reports/ReportWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class ProjectListWindow;
}

class ProjectListWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    static inline const QString WindowName = QStringLiteral("frm_按行政区划统计窗口");

    explicit ProjectListWindow(QWidget *parent = nullptr);
    ~ProjectListWindow() override;

    void setTitleCllName(const QString &name) override;

    // The stage mode of the ticked reviews and their relation.
    StageMode stageMode() const;

protected:
    bool fill(const ReportProgress &progress, QString *error) override;
    QString missingPrecondition() const override;

private:
    void showYear();
    void showDivision();

    std::unique_ptr<Ui::ProjectListWindow> m_ui;
    bool m_listed = false; // the sheets are the divisions' lists (not the bare template)
};

} // namespace kv
