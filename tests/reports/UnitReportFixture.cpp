/*
 * Fills the test database with the small area used by the unit report tests: units go into tbldw,
 * projects into the year's tblxm table with their work-content texts in tblbz, and a reason goes
 * into tblbz and tblly. Each helper returns the combined result of its Exec calls.
 * BuildUnitReportFixture chains every step with &&, so the first failed statement skips everything
 * after it and the whole build returns false. The units are inserted before the projects and texts
 * that name their dwbm. The 2009 statements name the year tables directly, so those tables must
 * already exist.
 */
#include "UnitReportFixture.h"

#include "support/TestInstallation.h"

namespace kv::test {

// Only the code, name, division and the three place names vary. The type column, sjdwbm ('0') and
// the contact and area columns get the same fixed values for every unit.
bool AddReportUnit(const QString &code, const QString &name, const QString &division, const QString &province,
                   const QString &city, const QString &county)
{
    // The six bound values fill the placeholders in order: code, name, division, province, city,
    // county. A city or county left out is bound as an empty QString.
    return Exec(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm,sheng,shi,xian,fzr,lxdh,txdz,dzyx,"
                               "kfjzmj,symj,gcdazl,gjzddas) values(?,?,'0',?,'0',?,?,?,'王建国','0371-66001234',"
                               "'人民路1号','daj@example.cn',1200,900,35000,1200)"),
                {code, name, division, province, city, county});
}

// Writes one project and, when fullText is given, its work-content text. kind "1" marks the
// projects that also get the tckmj and zjsb figures.
bool AddReportProject(const QString &year, const QString &unit, const QString &kind, int serial, const QString &name,
                      const QVariant &quantity, const QVariant &central, const QVariant &provincial,
                      const QVariant &other, const QString &brief, const QString &fullText)
{
    // Texts are keyed by kind as well as serial. Kind "1" gets 1500 + serial and any other kind
    // gets 1000 + serial, so serial 1 of each kind gives 1501 and 1001. The two ranges stay apart
    // only while serials are below 500.
    const int textId = 1000 + serial + (kind == QLatin1String("1") ? 500 : 0);
    // This is a null QVariant of type double. It keeps tckmj and zjsb NULL rather than zero for
    // projects that are not kind "1".
    const QVariant noNumber(QMetaType::fromType<double>());
    // There are 15 bound values for 15 placeholders. central, provincial and other are bound
    // twice: first to zysbjf, sjsbjf and qtjf, then again to sjhdzyjf, sjhdsjjf and sjhdqtjf.
    // brief goes to qjgznrjj, and qjgznr gets textId, which links the project to its tblbz text.
    const bool ok = Exec(QStringLiteral("insert into tblxm%1(xmls,qjbh,dwbm,xmmc,sqsj,sszq,qjfs,sl,tckmj,zjsb,zysbjf,"
                                        "sjsbjf,qtjf,sjhdzyjf,sjhdsjjf,sjhdqtjf,qjgznrjj,qjgznr) "
                                        "values(?,?,?,?,'20090315',12,'修复',?,?,?,?,?,?,?,?,?,?,?)")
                             .arg(year),
                         {serial, kind, unit, name, quantity, kind == QLatin1String("1") ? QVariant(80.5) : noNumber,
                          kind == QLatin1String("1") ? QVariant(40) : noNumber, central, provincial, other, central,
                          provincial, other, brief, textId});
    // A failed project insert is returned before any text is written. With no fullText, qjgznr
    // still holds textId, but no tblbz row is added for it.
    if (!ok || fullText.isEmpty())
        return ok;
    return Exec(QStringLiteral("insert into tblbz%1(bm,dwbm,bz) values(?,?,?)").arg(year), {textId, unit, fullText});
}

bool AddReason(const QString &year, const QString &unit, const QString &text, const QString &date)
{
    // The reason text always takes tblbz number 1, and the tblly row points its gznr at that same
    // number. Because of &&, tblly is written only after the text insert succeeded.
    return Exec(QStringLiteral("insert into tblbz%1(bm,dwbm,bz) values(1,?,?)").arg(year), {unit, text}) &&
           Exec(QStringLiteral("insert into tblly%1(dwbm,gznr,sqsj) values(?,1,?)").arg(year), {unit, date});
}

bool BuildUnitReportFixture()
{
    const QString henan = QStringLiteral("河南省");
    const QString zhengzhou = QStringLiteral("郑州市");
    // This null double stands for an amount that was not entered. It is bound as the second rescue
    // project's provincial amount and the protection project's other amount.
    const QVariant missing(QMetaType::fromType<double>());
    // The province office row carries only the province name, while the city office adds the city.
    // The county office, the project unit and the empty unit each add a county or district as
    // well. Only division 410202's tblxzqh row is then given jhdl = 1. Three 2009 projects belong
    // to ProjectUnit, with serials 2 and 1 of kind "0" and serial 1 of kind "1". OtherPlanUnit
    // gets one project, and EmptyUnit gets none. ProjectUnit's opinion text is stored as tblbz
    // number 7, and tbltjdashyj2009 points at it.
    return AddReportUnit(ProvinceOffice, QStringLiteral("河南省档案局"), QStringLiteral("410000"), henan) &&
           AddReportUnit(CityOffice, QStringLiteral("郑州市档案局"), QStringLiteral("410100"), henan, zhengzhou) &&
           AddReportUnit(CountyOffice, QStringLiteral("中牟县档案局"), QStringLiteral("410122"), henan, zhengzhou,
                         QStringLiteral("中牟县")) &&
           AddReportUnit(ProjectUnit, QStringLiteral("中牟县档案馆"), QStringLiteral("410122"), henan, zhengzhou,
                         QStringLiteral("中牟县")) &&
           AddReportUnit(EmptyUnit, QStringLiteral("中原区档案馆"), QStringLiteral("410102"), henan, zhengzhou,
                         QStringLiteral("中原区")) &&
           AddReportUnit(OtherPlanUnit, QStringLiteral("龙亭区档案馆"), QStringLiteral("410202"), henan,
                         QStringLiteral("开封市"), QStringLiteral("龙亭区")) &&
           Exec(QStringLiteral("update tblxzqh set jhdl = 1 where xzqhbm = '410202'")) &&
           AddReportProject(QStringLiteral("2009"), ProjectUnit, QStringLiteral("0"), 2,
                            QStringLiteral("民国地籍档案抢救"), 300, 12.5, 3, 0.5, QStringLiteral("  修裱破损档案  "),
                            QStringLiteral("对300卷民国地籍档案逐页修裱、去酸并重新装订。")) &&
           AddReportProject(QStringLiteral("2009"), ProjectUnit, QStringLiteral("0"), 1,
                            QStringLiteral("婚姻登记档案数字化"), 1200, 20, missing, 1,
                            QStringLiteral("扫描并建立目录")) &&
           AddReportProject(QStringLiteral("2009"), ProjectUnit, QStringLiteral("1"), 1, QStringLiteral("特藏库改造"),
                            5000, 30, 10, missing, QStringLiteral("改造恒温恒湿特藏库"),
                            QStringLiteral("改造特藏库一座。")) &&
           AddReportProject(QStringLiteral("2009"), OtherPlanUnit, QStringLiteral("0"), 1,
                            QStringLiteral("城建档案抢救"), 100, 5, 1, 0) &&
           AddReason(QStringLiteral("2009"), ProjectUnit, QStringLiteral("馆藏民国档案破损严重，亟需抢救。"),
                     QStringLiteral("20090315")) &&
           Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(7,?,'同意申报。')"), {ProjectUnit}) &&
           Exec(QStringLiteral("insert into tbltjdashyj2009(dwbm,tjdayj,tjdafzr,tjdasj) values(?,7,'李敏','20090401')"),
                {ProjectUnit});
}

} // namespace kv::test
