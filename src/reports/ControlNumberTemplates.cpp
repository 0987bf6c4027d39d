/*
 * Builds the two templates in code through TemplateBuilder: the control-number list and the
 * repeated-project list. Each builder lays out titles, headings and the one row the filling code
 * copies or appends after, taking rows and columns from the layout namespaces.
 * ControlNumberTemplates() pairs each file name with its builder.
 */
#include "reports/ControlNumberTemplates.h"

namespace kv {

using T = TemplateBuilder;

namespace {

// Turns a UTF-16 literal into a QString, which keeps the Chinese captions as u"" literals.
inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Gives the text columns of the list rows a left-aligned value style.
void textCell(CellFormat &f)
{
    T::valueLeft(f);
}

} // namespace

void BuildControlNumberTemplate(Workbook &book)
{
    namespace L = ControlNumberLayout;
    // Four column widths; the builder is told FirstListRow, the row that FillControlNumberTable
    // copies for each division.
    T t(book, s(u"控制数"), {190, 110, 130, 110}, L::FirstListRow);
    t.title(1, s(u"行政区划控制数"));
    // The year text spans columns 1–2 and the money unit spans column 3 through the last column,
    // both on the year row.
    t.put(1, L::YearRow, s(u"【YEAR】年度"), 2).put(3, L::YearRow, s(u"金额单位：万元"), L::Columns);
    t.height(L::YearRow, 26)
        .style({1, L::YearRow, 2, L::YearRow}, T::valueLeft)
        .style({3, L::YearRow, L::Columns, L::YearRow}, T::labelRight);
    // The headings sit directly above the list row, which is row 3 with FirstListRow 4.
    const int headings = L::FirstListRow - 1;
    t.putRow(1, headings, {s(u"行政区划名称"), s(u"行政区划编码"), s(u"控制数（万元）"), s(u"控制比例")});
    t.height(headings, 34).style({1, headings, L::Columns, headings}, T::heading);
    const int list = L::FirstListRow;
    t.height(list, 26)
        .style({L::NameColumn, list, L::NameColumn, list}, textCell)
        .style({L::CodeColumn, list, L::CodeColumn, list}, T::valueCentre)
        .style({L::NumberColumn, list, L::RatioColumn, list}, T::number)
        .decimals({L::NumberColumn, list, L::NumberColumn, list}, 2);
    // The grid covers the headings and the list row, so inserted list rows get the same borders.
    t.grid({1, headings, L::Columns, list});
}

void BuildRepeatedProjectTemplate(Workbook &book)
{
    namespace L = RepeatedProjectLayout;
    // Fourteen widths, one per column of RepeatedProjectLayout; ModelRow is the row that new
    // records are appended after.
    T t(book, s(u"重复项目列表"), {104, 40, 110, 124, 74, 60, 56, 56, 56, 56, 56, 56, 56, 62}, L::ModelRow);
    t.title(1, s(u"重复申报项目列表"), 14, 32);
    t.putRow(1, 2,
             {s(u"项目编号"), s(u"年度"), s(u"单位名称"), s(u"项目名称"), s(u"申请时间"), s(u"项目类别"),
              s(u"申请\n中央经费"), s(u"申请\n省级经费"), s(u"申请\n其他经费"), s(u"省级核定\n中央经费"),
              s(u"省级核定\n省级经费"), s(u"省级核定\n其他经费"), s(u"专家\n核定经费"), s(u"中央最终\n核定经费")});
    t.height(2, 44).style({1, 2, L::Columns, 2}, T::heading);
    const int model = L::ModelRow;
    // 7 + 8 − 1 = 14: the amounts fill the columns from 7 to the last one.
    const int lastAmount = L::FirstAmountColumn + L::AmountColumns - 1;
    // The later styles override the earlier ones on the same cells: columns 1–6 are first styled
    // as text, then the year (2) and the date and kind (5–6) are centred.
    t.height(model, 24)
        .style({1, model, L::FirstAmountColumn - 1, model}, textCell)
        .style({L::YearColumn, model, L::YearColumn, model}, T::valueCentre)
        .style({L::FirstAmountColumn - 2, model, L::FirstAmountColumn - 1, model}, T::valueCentre)
        .style({L::FirstAmountColumn, model, lastAmount, model}, T::number)
        .decimals({L::FirstAmountColumn, model, lastAmount, model}, 2);
    // A smaller face keeps all fourteen columns on the width of a landscape page.
    t.style({1, 2, L::Columns, model}, T::size(9.5));
    t.grid({1, 2, L::Columns, model});
    // The model row stays hidden, so only the appended records show.
    t.sheet().hideRows(model, model);
}

QList<std::pair<QString, TemplateBuild>> ControlNumberTemplates()
{
    return {{s(u"控制数.cll"), &BuildControlNumberTemplate}, {s(u"重复项目列表.cll"), &BuildRepeatedProjectTemplate}};
}

} // namespace kv
