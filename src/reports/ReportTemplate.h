#pragma once
// The template store and the opening of a report template into a workbook.
//
// Templates are .cll workbooks in the folder "cll" of the installation. Report windows name them as the
// tables do: "封面.cll", "申请单位和项目基本情况表" (without extension), "\cll\审核意见表.cll" or
// "cll\过程汇总.cll"; all of these resolve to the same folder.
#include <QString>

namespace kv {

class Workbook;

// How a template is prepared for filling.
enum class TemplateStyle
{
    UnitTable,   // one sheet, filled in place (cover, detail tables, summaries)
    Statistical, // one sheet per division, FloatRow/HaveFormula properties in cell (1, 1)
};

class ReportTemplate
{
public:
    // Full path of a template in the store. A name without extension resolves to the ".cll" file when no file
    // of that exact name exists; a leading "\cll\", "cll\" or "/" is ignored.
    static QString path(const QString &name);
    static bool exists(const QString &name);

    // Opens a template (a store name, or a full path of an existing file) for filling: loads the file in place
    // of the whole workbook, sets the sheet furniture (no grid or page-break lines; sheet tabs only while the
    // workbook has more than one sheet) and hides the header row and column of every sheet. On failure the
    // workbook is emptied (a previous fill must not pass for the new one) and `error` names the template.
    static bool open(Workbook &workbook, const QString &nameOrPath, TemplateStyle style, QString *error = nullptr);

    // The sheet furniture of a filled sheet; the statistical fill applies it to the sheets it adds.
    static void prepareSheet(Workbook &workbook, int sheet);
};

} // namespace kv
