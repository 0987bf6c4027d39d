#pragma once
// frm_上报情况: for a chosen year and kind of package, the units one and two levels below the logged-in office with
// the time and rows of the last package collected for them; units without any package are highlighted.
#include "exchange/PackageMerger.h"

#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class ReportingStatusWindow;
}

class Workbook;

class ReportingStatusWindow : public QDialog
{
    Q_OBJECT
public:
    // `kind`: the packages shown first (upward packages from the management window, survey packages from the
    // survey window); the window can switch between them.
    explicit ReportingStatusWindow(PackageKind kind = PackageKind::Upward, QWidget *parent = nullptr);
    ~ReportingStatusWindow() override;

    const Workbook &workbook() const { return *m_grid; }
    // Fills the table for the chosen kind and year; false (with a message) when the log cannot be read.
    bool showStatus();
    // CMDEXCELOUT.
    bool exportExcel();

    // Grid layout: header row, first unit row, fixed columns.
    static constexpr int kHeaderRow = 1;
    static constexpr int kFirstRow = 2;
    enum Column
    {
        ColCode = 1,
        ColName,
        ColUpper,
        ColTime,
        ColFile,
        ColFirstTable
    };

private:
    PackageKind chosenKind() const;

    std::unique_ptr<Ui::ReportingStatusWindow> m_ui;
    std::unique_ptr<Workbook> m_grid;
};

} // namespace kv
