/*
 * Shared checks for the report tests: a filled sheet is turned into sorted-by-position text lines,
 * that text is compared with a golden file under the source tree, and the templates an
 * installation ships are compared with what their builders make. Template equality is judged on
 * the serialized .cll bytes.
 */
#include "ReportChecks.h"

#include "component/Workbook.h"

#include <QFile>
#include <QTest>

namespace kv::test {

// Row 0 and column 0 are skipped. A cell at column 2, row 3 holding "5" with no note or formula
// gives "(2,3) 5".
QStringList CellLines(const Sheet &sheet)
{
    QStringList lines;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        for (int c = 1; c < sheet.columnCount(); ++c) {
            const QString text = sheet.text(c, r);
            const QString note = sheet.annotation(c, r);
            const QString formula = sheet.formula(c, r);
            if (text.isEmpty() && note.isEmpty() && formula.isEmpty())
                continue;
            QString line = QStringLiteral("(%1,%2) %3").arg(c).arg(r).arg(text);
            if (!note.isEmpty())
                line += QStringLiteral("  [note %1]").arg(note);
            if (!formula.isEmpty())
                line += QStringLiteral("  [=%1]").arg(formula);
            lines << line;
        }
    }
    return lines;
}

void CompareWithGolden(const QString &actual, const QString &name)
{
    QFile expected(QStringLiteral(KORVATH_SOURCE_DIR "/tests/reports/golden/") + name + QStringLiteral(".txt"));
    // In update mode the compare below never runs; the test is skipped whatever the actual text
    // is.
    if (qEnvironmentVariableIsSet("KORVATH_UPDATE_GOLDEN")) {
        QVERIFY(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
        expected.write(actual.toUtf8());
        QSKIP("golden dump written");
    }
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expected.fileName()));
    // The file is read as raw UTF-8, so line endings and a trailing newline must match exactly.
    QCOMPARE(actual, QString::fromUtf8(expected.readAll()));
}

void CompareShippedTemplates(const QList<std::pair<QString, TemplateBuild>> &templates, const QString &folder)
{
    for (const auto &[name, build] : templates) {
        Workbook built, shipped;
        build(built);
        QVERIFY2(shipped.open(folder + QLatin1Char('/') + name), qPrintable(name));
        // Comparing toCll bytes means any difference in layout, format or notes fails, not just
        // different texts.
        QVERIFY2(shipped.toCll() == built.toCll(), qPrintable(name));
    }
}

} // namespace kv::test
