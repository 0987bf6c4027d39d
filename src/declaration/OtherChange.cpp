/*
 * Reads and corrects the name, kind flag, short work content and approved central amount of one
 * row in the year's project table. ReadProjectAttributes fills the struct the correction window
 * shows, and returns it with found false when YearTable gives no table name, the query fails or no
 * row matches. ApplyProjectAttributes checks the typed values in a fixed order: name, then amount,
 * then a serial clash in the target kind. Only after those checks does it run one update keyed by
 * unit, serial and the project's current flag.
 */
#include "declaration/OtherChange.h"

#include "core/Database.h"
#include "core/Numbers.h"
#include "core/Recordset.h"

namespace kv {

namespace {

// A NULL amount shows as an empty text, otherwise with exactly two decimals: 12.5 is shown as
// "12.50".
QString amountText(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 2);
}

} // namespace

ProjectAttributes ReadProjectAttributes(const QString &year, const ProjectRef &project)
{
    ProjectAttributes attributes;
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    Recordset rs;
    // The short-circuit keeps the query from running on an empty table name; a failed query and an
    // empty result both leave found false.
    if (table.isEmpty() ||
        !OpenRecordset(rs,
                       QStringLiteral("select xmmc,qjgznr,qjgznrjj,sjhdzyjf from %1 where dwbm=? and qjbh=? and "
                                      "xmls=?")
                           .arg(table),
                       {project.unitCode, project.flag, project.serial}) ||
        rs.isEmpty())
        return attributes;
    attributes.found = true;
    attributes.name = rs.text(QStringLiteral("xmmc"));
    // The flag comes from the reference, which the row was selected by, so it always equals the
    // row's qjbh.
    attributes.flag = project.flag;
    attributes.summary = rs.text(QStringLiteral("qjgznrjj"));
    attributes.amount = amountText(rs.value(QStringLiteral("sjhdzyjf")));
    // toLongLong turns a NULL identifier into 0, which the window treats as having no full work
    // content.
    attributes.workContentId = rs.value(QStringLiteral("qjgznr")).toLongLong();
    return attributes;
}

QString ApplyProjectAttributes(const QString &year, const ProjectRef &project, const AttributeChange &change,
                               QString *focus)
{
    // Each refusal records the control to focus, when the caller passed somewhere to put it, and
    // hands back the message unchanged.
    auto refuse = [focus](const QString &control, const QString &message) {
        if (focus)
            *focus = control;
        return message;
    };
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    // The trimmed name is both the one checked and the one written.
    const QString name = change.name.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("TXTXMMC"), QStringLiteral("请填写项目名称"));
    const QString amountTyped = change.amount.trimmed();
    // An empty amount is allowed and later written as a typed NULL double; only a non-empty text
    // that ParseDecimal rejects is refused.
    const std::optional<double> amount = ParseDecimal(amountTyped);
    if (!amountTyped.isEmpty() && !amount)
        return refuse(QStringLiteral("TXTZYCZ"), QStringLiteral("省级审核中央财政请填写数字"));
    // Moving the project to the other kind keeps its serial, which that kind may already use.
    if (change.flag != project.flag &&
        QueryValue(QStringLiteral("select count(*) from %1 where dwbm=? and qjbh=? and xmls=?").arg(table),
                   {project.unitCode, change.flag, project.serial}, Db::Main, 1)
                .toInt() != 0)
        return refuse(QStringLiteral("COMXMLX"),
                      QStringLiteral("该单位的%1项目中已有相同编号的项目，不能修改项目类型")
                          .arg(change.flag == QLatin1String("0") ? QStringLiteral("抢救") : QStringLiteral("保护")));
    // The update matches on the old flag and writes the new one, so a kind change moves the row.
    // Requiring exactly one affected row makes a vanished row count as a failure.
    const bool written = !table.isEmpty() &&
                         ExecuteSql(QStringLiteral("update %1 set xmmc=?,qjbh=?,qjgznrjj=?,sjhdzyjf=? where dwbm=? and "
                                                   "xmls=? and qjbh=?")
                                        .arg(table),
                                    {name, change.flag, change.summary,
                                     amount ? QVariant(*amount) : QVariant(QMetaType::fromType<double>()),
                                     project.unitCode, project.serial, project.flag}) &&
                         LastRowsAffected() == 1;
    return written ? QString() : QStringLiteral("修改失败!");
}

} // namespace kv
