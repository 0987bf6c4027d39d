#include "reports/ReportTemplate.h"

#include "component/Workbook.h"
#include "core/Settings.h"

#include <QFileInfo>

namespace kv {

namespace {

QString storeRelativeName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (name.startsWith(QLatin1String("cll/"), Qt::CaseInsensitive))
        name.remove(0, 4);
    return name;
}

} // namespace

QString ReportTemplate::path(const QString &name)
{
    const QString relative = storeRelativeName(name);
    const QString exact = HomePath(QStringLiteral("cll/") + relative);
    if (QFileInfo(relative).suffix().isEmpty() && !QFileInfo::exists(exact))
        return exact + QStringLiteral(".cll");
    return exact;
}

bool ReportTemplate::exists(const QString &name)
{
    return QFileInfo(path(name)).isFile();
}

void ReportTemplate::prepareSheet(Workbook &workbook, int sheet)
{
    workbook.setShowGridLines(false, sheet);
    workbook.setShowPageBreaks(false, sheet);
    workbook.hideColumns(0, 0, sheet);
    workbook.hideRows(0, 0, sheet);
}

bool ReportTemplate::open(Workbook &workbook, const QString &nameOrPath, TemplateStyle style, QString *error)
{
    // A full path is taken as it is; anything else is a name in the store.
    const QFileInfo given(nameOrPath);
    const QString file = given.isAbsolute() && given.isFile() ? nameOrPath : path(nameOrPath);
    Q_UNUSED(style) // opening replaces the whole workbook, which covers the reset of the statistical style
    if (!QFileInfo(file).isFile()) {
        // An empty workbook rather than the previous fill, which would pass for the new one.
        workbook.reset();
        if (error)
            *error = QStringLiteral("找不到报表模板“%1”").arg(QFileInfo(file).fileName());
        return false;
    }
    if (!workbook.open(file, QString())) {
        const QString reason = workbook.errorString();
        workbook.reset();
        if (error)
            *error = QStringLiteral("报表模板“%1”无法打开：%2").arg(QFileInfo(file).fileName(), reason);
        return false;
    }
    for (int s = 0; s < workbook.sheetCount(); ++s)
        prepareSheet(workbook, s);
    workbook.setShowSheetTabs(workbook.sheetCount() > 1);
    workbook.setCurrentSheet(0);
    return true;
}

} // namespace kv
