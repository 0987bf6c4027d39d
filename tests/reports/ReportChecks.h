#pragma once
// Checks the report tests share: text dumps of filled sheets compared with reviewed golden files, and the shipped
// templates compared with what the code builds.
#include "reports/TemplateBuilder.h"

#include <QString>
#include <QStringList>

namespace kv {
class Sheet;
}

namespace kv::test {

// Every cell of the sheet that holds something, one line each: "(column,row) text  [note …]  [=formula]".
QStringList CellLines(const Sheet &sheet);

// Compares `actual` with tests/reports/golden/<name>.txt. With KORVATH_UPDATE_GOLDEN set the file is written
// instead, for review, and the test is skipped.
void CompareWithGolden(const QString &actual, const QString &name);

// Each template of the list as the installation in `folder` ships it must equal what its builder makes.
void CompareShippedTemplates(const QList<std::pair<QString, TemplateBuild>> &templates, const QString &folder);

} // namespace kv::test
