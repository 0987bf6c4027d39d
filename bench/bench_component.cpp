// Report component benchmarks: .cll save/load of a 100,000 × 31 package, Excel export against libxlsxwriter
// alone, .xls import against LibreOffice's conversion of the same file, and row insertion before a template row. Each
// phase runs in a child process so that its peak memory is its own.
#include "component/ExcelExporter.h"
#include "component/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace kv;

namespace {

// Reads VmHWM, the process's peak resident set size in kB, from /proc/self/status, or -1 when the
// file cannot be opened or has no such line. For "VmHWM:   123456 kB", mid(6) leaves "   123456
// kB", trimming gives "123456 kB", and the first space-separated part gives 123456.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs `phase` in a child process and returns what it reports through a pipe (seconds).
template <typename Phase> double inChild(Phase phase)
{
    // fds[0] is the read end and fds[1] the write end; the child's double comes back through this
    // pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // Output still buffered in the parent would be copied into the child and printed twice, so it
    // is flushed before the fork.
    std::fflush(stdout);
    const pid_t pid = fork();
    // In the child, the phase runs, its printed lines are flushed, and the 8 bytes of the double
    // are sent; _exit ends the child without running the destructors of the objects it inherited.
    if (pid == 0) {
        close(fds[0]);
        const double seconds = phase();
        std::fflush(stdout);
        if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds)
            _exit(1);
        _exit(0);
    }
    // The parent closes its write end, so a child that dies before writing makes read return short
    // and the result becomes -1.
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(fds[0]);
    // The parent blocks until the child ends and reaps it, so the phases run one after another,
    // never side by side.
    waitpid(pid, nullptr, 0);
    return seconds;
}

// A project sheet as the upward package carries it: 31 columns of texts, with the usual repetition of unit
// codes, flags and "<Null>".
void fillPackageSheet(Sheet &sheet, int rows, int columns)
{
    // Both counts are one larger than the filled range because row 0 and column 0 are left for
    // annotations and every cell index starts at 1.
    sheet.setColumnCount(columns + 1);
    sheet.setRowCount(rows + 1);
    const QString unit = QStringLiteral("410102001");
    const QString null = QStringLiteral("<Null>");
    const QString zero = QStringLiteral("0");
    // Every third column gets "202" and the rest "131": for 31 columns, that is columns 3, 6, …,
    // 30, ten of them.
    for (int c = 1; c <= columns; ++c)
        sheet.setAnnotation(c, 0, c % 3 == 0 ? QStringLiteral("202") : QStringLiteral("131"));
    sheet.setAnnotation(0, 0, unit);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            // c % 8 picks the kind of text, so the eight kinds repeat across the 31 columns. For r
            // = 3 and c = 5 the text is 3 × 0.25 + 5, giving "5.75". For c = 7 and r = 12345, r %
            // 10000 = 2345 gives "20092345".
            switch (c % 8) {
            case 1:
                sheet.setText(c, r, QString::number(r));
                break;
            case 2:
                sheet.setText(c, r, zero);
                break;
            case 3:
                sheet.setText(c, r, unit);
                break;
            case 4:
                sheet.setText(c, r, QStringLiteral("重点档案抢救项目%1").arg(r));
                break;
            case 5:
                sheet.setText(c, r, QString::number(r * 0.25 + c, 'f', 2));
                break;
            case 6:
                sheet.setText(c, r, null);
                break;
            case 7:
                sheet.setText(c, r, QStringLiteral("2009%1").arg(r % 10000, 4, 10, QLatin1Char('0')));
                break;
            default:
                sheet.setText(c, r, QString::number(r % 97));
                break;
            }
        }
    }
}

void benchCll(const QString &path)
{
    // Filling the sheet happens inside the child, so the reported peak covers building as well as
    // saving; only book.save is timed.
    const double save = inChild([&] {
        Workbook book;
        fillPackageSheet(book.sheet(0), 100000, 31);
        book.setSheetLabel(0, QStringLiteral("项目表"));
        QElapsedTimer timer;
        timer.start();
        const bool ok = book.save(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("cll save 100000x31: %.3f s, peak RSS (building + saving) %.1f MB, %s, file %.1f MB\n", seconds,
                    peakRssKb() / 1024.0, ok ? "ok" : "FAILED", QFile(path).size() / 1048576.0);
        return seconds;
    });
    // A second child opens the file the first one wrote, so the load's peak memory does not
    // include the saved book.
    const double load = inChild([&] {
        Workbook book;
        QElapsedTimer timer;
        timer.start();
        const bool ok = book.open(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("cll load 100000x31: %.3f s, peak RSS %.1f MB, %s, rows %d\n", seconds, peakRssKb() / 1024.0,
                    ok ? "ok" : qPrintable(book.errorString()), book.rowCount(0));
        return seconds;
    });
    std::printf("cll goals: save and load under 2 s and 300 MB each (save %.3f s, load %.3f s)\n", save, load);
}

// The same cells straight through libxlsxwriter, as the reference for the export's overhead.
double exportDirect(const Sheet &sheet, const QString &path)
{
    // The timer starts before the workbook is created, so the file's creation and the writing done
    // by workbook_close are both counted.
    QElapsedTimer timer;
    timer.start();
    NumericLocaleGuard guard;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "Sheet1");
    // Row 0 and column 0 are skipped and the rest shift by one, so sheet cell (1, 1) lands in A1.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const auto &cells = sheet.rowData(r).cells;
        for (int c = 1; c < int(cells.size()); ++c) {
            const Cell &cell = cells[size_t(c)];
            // Numbers are written as numbers, non-empty texts as strings, and empty cells not at
            // all.
            if (cell.hasNumber())
                worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), cell.number, nullptr);
            else if (!cell.text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), cell.text.toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
    return timer.nsecsElapsed() / 1e9;
}

void benchExport(const QString &dir)
{
    // Odd columns hold numbers (r = 10, c = 3 gives 8.0) and even columns hold texts, 50,000 × 20
    // cells in all; the returned time goes unused.
    inChild([&] {
        Workbook book;
        Sheet &sheet = book.sheet(0);
        sheet.setColumnCount(21);
        sheet.setRowCount(50001);
        for (int r = 1; r <= 50000; ++r)
            for (int c = 1; c <= 20; ++c) {
                if (c % 2)
                    sheet.setNumber(c, r, r * 0.5 + c);
                else
                    sheet.setText(c, r, QStringLiteral("文本%1-%2").arg(r).arg(c));
            }
        // Both exports read the same Sheet in the same child, one right after the other, so the
        // ratio compares them under equal conditions.
        const double direct = exportDirect(sheet, dir + QStringLiteral("/direct.xlsx"));
        QElapsedTimer timer;
        timer.start();
        // Only a return value of 1 counts as success in the printed line.
        const int ok = book.exportExcel(dir + QStringLiteral("/ours.xlsx"));
        const double ours = timer.nsecsElapsed() / 1e9;
        std::printf("excel export 50000x20: ours %.3f s, libxlsxwriter directly %.3f s, ratio %.2f (goal <= 1.3)%s\n",
                    ours, direct, ours / direct, ok == 1 ? "" : " FAILED");
        return ours;
    });
}

// A 65,000-row survey sheet as python3-xlwt writes it; false when xlwt is not installed.
bool writeLargeXls(const QString &path)
{
    // Column 2 holds r × 3 + 1200 with a thousands format; the last row, r = 64999, gives 196197,
    // which the import check reads back as cell (3, 65000) in 1-based indices.
    const QString script = QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("清查项目")
thousands = xlwt.easyxf(num_format_str="#,##0")
for r in range(65000):
    sheet.write(r, 0, "%d" % (r + 1))
    sheet.write(r, 1, "河南省郑州市金水区档案馆项目%d" % (r % 500))
    sheet.write(r, 2, r * 3 + 1200, thousands)
    sheet.write(r, 3, r * 0.25)
    sheet.write(r, 4, "民国时期地籍档案")
    sheet.write(r, 5, r % 7)
book.save(sys.argv[1])
)");
    QProcess python;
    // A timeout of 300 s, a nonzero exit (such as a failed import of xlwt) or a missing
    // /usr/bin/python3 all return false, and the phase is skipped.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    return python.waitForFinished(300000) && python.exitCode() == 0;
}

void benchXlsImport(const QString &dir)
{
    const QString file = dir + QStringLiteral("/large.xls");
    if (!writeLargeXls(file)) {
        std::printf("xls import 65000x6: skipped (python3-xlwt is not installed)\n");
        return;
    }
    const double ours = inChild([&] {
        QElapsedTimer timer;
        timer.start();
        Workbook book;
        const int ok = book.importExcel(file);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // A failed or wrong import is only reported; its time is still returned and used in the
        // ratio.
        if (ok != 1 || book.cellText(3, 65000) != QStringLiteral("196197"))
            std::printf("xls import FAILED: %s\n", qPrintable(book.errorString()));
        return seconds;
    });
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("xls import 65000x6: ours %.3f s (LibreOffice not installed, no reference)\n", ours);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QProcess office;
    // LibreOffice gets its own profile under the temporary directory, so the conversion does not
    // use the user's profile. Its start-up time is part of the reference.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/profile"),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                           QStringLiteral("--outdir"), dir, file});
    office.waitForFinished(600000);
    const double reference = timer.nsecsElapsed() / 1e9;
    std::printf("xls import 65000x6: ours %.3f s, LibreOffice to csv %.3f s, ratio %.2f (goal <= 0.5)\n", ours,
                reference, ours / reference);
}

// The detail list expansion: insert one row before the template row, copy its formats, fill it.
double expandDetailList(int records)
{
    // The template is built with a heading row 3, a merged title row 1, a bordered row 8 holding
    // 【COLn】 placeholders, and a SUM in E9 over the rows up to the template.
    Workbook book;
    book.setColumnCount(13);
    book.setRowCount(10);
    for (int c = 1; c < 13; ++c) {
        book.setCellText(c, 3, 0, QStringLiteral("标题%1").arg(c));
        book.sheet(0).setBorders(CellRange::single(c, 8), BorderStyle::Thin, qRgb(0, 0, 0));
        book.setCellText(c, 8, 0, QStringLiteral("【COL%1】").arg(c));
    }
    book.sheet(0).merge({1, 1, 12, 1});
    book.setFormula(5, 9, 0, QStringLiteral("SUM(E4:E8)"));
    QElapsedTimer timer;
    timer.start();
    // current is always the template row: each record is inserted before it, so after k records
    // the template sits at 8 + k.
    int current = 8;
    for (int k = 0; k < records; ++k, ++current) {
        book.insertRows(current, 1, 0);
        for (int c = 1; c < book.columnCount(0); ++c)
            book.setCellFormat(c, current, 0, book.cellFormat(c, current + 1, 0));
        for (int c = 1; c < book.columnCount(0); ++c) {
            // Only columns whose template cell holds a placeholder are filled; column 5 gets a
            // number (k), the others text.
            if (book.cellText(c, current + 1, 0).startsWith(u'【')) {
                if (c == 5)
                    book.setCellDouble(c, current, 0, k);
                else
                    book.setCellText(c, current, 0, QStringLiteral("值%1").arg(k));
            }
        }
    }
    const double loop = timer.nsecsElapsed() / 1e9;
    // After the loop, current points at the template row, which is then removed.
    book.deleteRows(current, 1, 0);
    // The readings are cumulative, so the printed figures are the differences between them.
    const double del = timer.nsecsElapsed() / 1e9;
    book.recalculate();
    if (qEnvironmentVariableIsSet("KORVATH_BENCH_DETAIL"))
        std::printf("  %d records: loop %.4f, delete %.4f, recalculate %.4f\n", records, loop, del - loop,
                    timer.nsecsElapsed() / 1e9 - del);
    return timer.nsecsElapsed() / 1e9;
}

void benchInsert()
{
    inChild([] {
        // Best of several runs: a single run of 500 records takes about a millisecond.
        auto best = [](int records, int runs) {
            double fastest = 1e9;
            for (int i = 0; i < runs; ++i)
                fastest = std::min(fastest, expandDetailList(records));
            return fastest;
        };
        // 5,000 records are ten times 500; the goal of 12 allows that linear growth with some
        // margin.
        const double small = best(500, 7);
        const double large = best(5000, 3);
        std::printf("insert rows one at a time: 500 in %.4f s, 5000 in %.4f s, ratio %.2f (goal <= 12)\n", small, large,
                    large / small);
        return large;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One temporary directory serves every phase and is removed when main returns.
    QTemporaryDir dir;
    benchCll(dir.filePath(QStringLiteral("package.cll")));
    benchExport(dir.path());
    benchXlsImport(dir.path());
    benchInsert();
    return 0;
}
