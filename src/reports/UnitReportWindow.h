#pragma once
// frm_封面, frm_申请单位和项目基本情况表, frm_抢救明细项目表, frm_保护明细项目表 and frm_审核意见表: one unit's table
// for a year (the cover: the current year), with the unit picker, preview, print and Excel export. A double-click
// opens the editor of what the cell shows, by its window name, and the table is filled again afterwards.
#include "reports/ReportWindowBase.h"
#include "reports/UnitReports.h"

#include <memory>

namespace kv {

namespace Ui {
class UnitReportWindow;
}

class UnitReportWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    explicit UnitReportWindow(UnitTable table, QWidget *parent = nullptr);
    ~UnitReportWindow() override;

    // The window names of the five tables.
    static QString windowName(UnitTable table);

    UnitTable table() const { return m_table; }
    QString unitCode() const { return choiceCodes().value(0); }
    // Shows another unit's table (as the unit picker does), from the current report year.
    void setUnit(const QString &code);

    // The editor window a double-click on the cell opens, or "" when the cell leads nowhere for this unit and
    // year: projects, reasons and opinions are edited only in the current year, projects only by their own unit.
    QString editorFor(int column, int row) const;
    // The double-click: opens that editor when it exists (the project selected), then fills the table again.
    // False when nothing was opened.
    bool openEditorAt(int column, int row);

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    void showCellInStatus(int column, int row);

    std::unique_ptr<Ui::UnitReportWindow> m_ui;
    UnitTable m_table;
};

} // namespace kv

namespace kv {
// Registers the five unit table windows, the two summaries and the batch printing window by their window names.
void RegisterUnitReportWindows();
} // namespace kv
