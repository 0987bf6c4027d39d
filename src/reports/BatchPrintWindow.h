#pragma once
// frm_打印 "数据打印": previews, prints or writes into one PDF file the tables of one unit, or of every unit of an
// office's area ("包含所有下级单位"): an office contributes the summary of its own area, a unit with projects the
// chosen table or all five in order, a unit without projects counts as an empty report.
#include "reports/UnitReports.h"

#include <QDialog>
#include <memory>

namespace kv {

class PdfBook;

namespace Ui {
class BatchPrintWindow;
}

class BatchPrintWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Preview, // cmdYL
        Print,   // cmdDY
        Pdf,     // cmdPDF: one file for the whole batch, a bookmark per unit
    };
    struct Counts
    {
        int units = 0;     // unit reports of the batch
        int empty = 0;     // units without projects
        int processed = 0; // the others
    };

    explicit BatchPrintWindow(QWidget *parent = nullptr);
    ~BatchPrintWindow() override;

    void setUnit(const QString &code);
    void chooseUnit(); // CMDDWBM
    void settings();   // cmdSZ: the page settings every report prints with
    // Runs the batch; false when it did not start (a choice missing, the question answered No, no file chosen).
    bool run(Mode mode);
    Counts lastCounts() const { return m_counts; }
    // The items of COMDYX, "全部" first.
    static QStringList items();

private:
    QList<UnitTable> tablesOf(const QString &unit, const QString &division) const;
    bool hasProjects(const QString &unit) const;
    // Outputs one unit's tables; false when a table could not be filled or written (the batch stops).
    bool outputUnit(const QString &unit, const QString &division, Mode mode, PdfBook *book);
    bool outputTable(UnitTable table, const QString &unit, Mode mode, PdfBook *book, const QString &bookmark);
    QString modeWord(Mode mode) const;

    std::unique_ptr<Ui::BatchPrintWindow> m_ui;
    Counts m_counts;
};

} // namespace kv
