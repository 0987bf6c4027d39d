/*
 * Fills a new installation with sample data that is the same for the same seed.
 * BuildDemoInstallation creates the installation for the years from 2006 to lastYear, switches the
 * home directory, opens both databases and runs DemoGenerator. It then closes the databases and
 * restores the previous home, whether or not the run succeeded. The generator reads the code
 * tables (divisions, rescue methods, review states) and plans offices, filling units and survey
 * items in memory. It writes units, experts and each year's reasons, projects, opinions and
 * control numbers in one main-database transaction, then units and survey items in a second,
 * survey-database transaction. Every random value comes from one seeded Dice in a fixed order, so
 * adding or moving any draw changes all the data drawn after it.
 */
#include "demo/DemoData.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Installation.h"
#include "core/Recordset.h"
#include "core/Settings.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace kv {

namespace {

// This is the top office and its division. Other office codes are made the same way, as a division
// code followed by 'X'.
const QString kCentralOffice = QStringLiteral("411001X");
const QString kCentralDivision = QStringLiteral("410000");
// Projects with this method name need no survey item.
const QString kAcquisition = QStringLiteral("征集");
// These three review-state names must exist in tblshzt, or loadReferenceData() fails.
const QString kApproved = QStringLiteral("同意立项");
const QString kApprovedAdjusted = QStringLiteral("同意调整后立项");
const QString kRejected = QStringLiteral("不予立项");

// All draws go through one seeded generator, in a fixed order, so a seed always gives the same data.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_rng(seed) {}
    // Both ends of the range are included. For example, range(3, 12) gives 3 to 12, because
    // bounded(10) gives 0 to 9. An empty or inverted range returns `low` without drawing.
    int range(int low, int high) { return high <= low ? low : low + int(m_rng.bounded(quint32(high - low + 1))); }
    double fraction(double low, double high) { return low + (high - low) * m_rng.generateDouble(); }
    // The amount is rounded to cents. For example, 12.3456 becomes 12.35.
    double money(double low, double high) { return std::round(fraction(low, high) * 100.0) / 100.0; }
    bool chance(double p) { return m_rng.generateDouble() < p; }
    // Each pick uses one draw and picks every element with the same chance.
    template <typename T> const T &pick(const QList<T> &list) { return list.at(range(0, int(list.size()) - 1)); }

private:
    QRandomGenerator m_rng;
};

// This rounds to cents the same way as Dice::money(), but without drawing anything.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

struct DemoUnit
{
    QString code;
    QString name;
    QString kind; // "1" office, "0" filling unit
    QString division;
    QString upper;
    int level = 0;
    QString province, city, county;
    QString head, phone, address, mail;
    double storeArea = 0, usableArea = 0;
    int holdings = 0, keyArchives = 0;
};

struct SurveyItem
{
    int serial = 0;
    QString name;
    int total = 0, due = 0, done = 0, open = 0;
    double central = 0, provincial = 0, other = 0;
    int year = 0;
};

struct ReviewState
{
    QString name;
    QString passFlag;
    QStringList reasons;
};

// One prepared insert, executed once per row.
class BulkInsert
{
public:
    // Builds "insert into T (a,b,…) values (?,?,…)" with one mark per column. A failed prepare is
    // remembered, and from then on every add() fails with that error.
    BulkInsert(Db db, const QString &table, const QStringList &columns) : m_query(Connection(db))
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_ok = m_query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                               columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                               marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        if (!m_ok)
            m_error = table + QStringLiteral(": ") + m_query.lastError().text();
    }
    // Values are bound by position, so their order must match the columns. After the first failed
    // exec the insert stays failed, and later calls return false without running.
    bool add(const QVariantList &values)
    {
        if (!m_ok)
            return false;
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        m_ok = m_query.exec();
        if (!m_ok)
            m_error = m_query.lastError().text();
        return m_ok;
    }
    QString error() const { return m_error; }

private:
    QSqlQuery m_query;
    bool m_ok = false;
    QString m_error;
};

struct Funds
{
    double central = 0, provincial = 0, other = 0;
};

// The review columns of one project; an invalid QVariant is stored as NULL (not reviewed at that level).
struct Review
{
    QVariant passed, state, reason;                            // province: SFZC, SJZJSHZT, SJZJSHLY
    QVariant expertState, expertReason, expertFunds;           // central experts: ZYZJSHZT, ZYZJSHYJ, ZJHDJF
    // Unlike the other defaults this is an empty string, so ZYZJSFZC is not NULL even for projects
    // that were never reviewed.
    QVariant expertPassed = QStringLiteral("");                // ZYZJSFZC, empty by default
    QVariant finalState, finalReason, finalFunds, finalPassed; // central approval: ZYZZSHZT, ZYZZSHYJ, ...
    Funds approved;                                            // sjhdzyjf, sjhdsjjf, sjhdqtjf
};

struct Project
{
    int serial = 0;
    QString kind; // qjbh
    QString unit;
    QString division; // the unit's
    QString name;
    QString date;
    int period = 0;
    // These values are QVariant so that a kind which does not use them writes NULL. Protection
    // projects leave method and link empty, and rescue projects leave area and devices empty.
    QVariant method, area, devices, link;
    int quantity = 0;
    Funds applied;
    QString summary, detail;
    // This is the tblbz identifier of the detail text, and the row stores it in qjgznr.
    qint64 textId = 0;
};

// The order matches the values written in writeUnits().
const QStringList kUnitColumns = {QStringLiteral("dwbm"),   QStringLiteral("dwmc"),   QStringLiteral("dwlx"),
                                  QStringLiteral("xzqhbm"), QStringLiteral("sjdwbm"), QStringLiteral("dwjc"),
                                  QStringLiteral("sheng"),  QStringLiteral("shi"),    QStringLiteral("xian"),
                                  QStringLiteral("mm"),     QStringLiteral("fzr"),    QStringLiteral("lxdh"),
                                  QStringLiteral("txdz"),   QStringLiteral("dzyx"),   QStringLiteral("kfjzmj"),
                                  QStringLiteral("symj"),   QStringLiteral("gcdazl"), QStringLiteral("gjzddas")};

// The order matches the row built in writeProject(). There, ZJHDJF gets the expert funds and
// ZYZZHDJF the final funds. ZYSFZC, ZYZZSHZT and ZYZZSHYJ get the final decision, ZYZJSFZC the
// expert pass flag, and TOQCID the linked survey item.
const QStringList kProjectColumns = {
    QStringLiteral("xmls"),     QStringLiteral("qjbh"),     QStringLiteral("dwbm"),     QStringLiteral("xmmc"),
    QStringLiteral("sqsj"),     QStringLiteral("sszq"),     QStringLiteral("qjfs"),     QStringLiteral("sl"),
    QStringLiteral("tckmj"),    QStringLiteral("zjsb"),     QStringLiteral("zysbjf"),   QStringLiteral("sjsbjf"),
    QStringLiteral("qtjf"),     QStringLiteral("sjhdzyjf"), QStringLiteral("sjhdsjjf"), QStringLiteral("sjhdqtjf"),
    QStringLiteral("qjgznrjj"), QStringLiteral("qjgznr"),   QStringLiteral("SFZC"),     QStringLiteral("SJZJSHZT"),
    QStringLiteral("SJZJSHLY"), QStringLiteral("ZYZJSHZT"), QStringLiteral("ZYZJSHYJ"), QStringLiteral("ZJHDJF"),
    QStringLiteral("ZYZZHDJF"), QStringLiteral("ZYSFZC"),   QStringLiteral("ZYZZSHZT"), QStringLiteral("ZYZZSHYJ"),
    QStringLiteral("ZYZJSFZC"), QStringLiteral("TOQCID")};

// These are the survey database's columns, in the order writeSurveyItems() gives its values.
const QStringList kItemColumns = {QStringLiteral("xmls"),   QStringLiteral("qjbh"),  QStringLiteral("dwbm"),
                                  QStringLiteral("xmmc"),   QStringLiteral("DAZL"),  QStringLiteral("YNQJSL"),
                                  QStringLiteral("YIQJSL"), QStringLiteral("DQJSL"), QStringLiteral("ZYSBJF"),
                                  QStringLiteral("SJSBJF"), QStringLiteral("QTJF"),  QStringLiteral("nd")};

// Institutions that keep archives, named after their place; beyond the list, numbered schools, hospitals and firms.
const QStringList kInstitutions = {QStringLiteral("档案馆"),
                                   QStringLiteral("城建档案馆"),
                                   QStringLiteral("国土资源局档案室"),
                                   QStringLiteral("人民医院档案室"),
                                   QStringLiteral("公安局档案室"),
                                   QStringLiteral("房产管理局档案室"),
                                   QStringLiteral("第一高级中学档案室"),
                                   QStringLiteral("水利局档案室"),
                                   QStringLiteral("气象局档案室"),
                                   QStringLiteral("地方史志办公室"),
                                   QStringLiteral("供电公司档案室"),
                                   QStringLiteral("税务局档案室")};
// %1 is filled with a running number by addFillingUnits().
const QStringList kNumberedInstitutions = {QStringLiteral("第%1中学档案室"), QStringLiteral("第%1人民医院档案室"),
                                           QStringLiteral("第%1建筑工程公司档案室")};

const QStringList kItemCategories = {
    QStringLiteral("民国时期档案"),     QStringLiteral("革命历史档案"),         QStringLiteral("明清档案"),
    QStringLiteral("建国初期文书档案"), QStringLiteral("土地改革档案"),         QStringLiteral("城市建设声像档案"),
    QStringLiteral("婚姻登记档案"),     QStringLiteral("知识青年上山下乡档案"), QStringLiteral("老照片档案"),
    QStringLiteral("地方志手稿"),       QStringLiteral("水利工程图纸档案"),     QStringLiteral("录音录像档案"),
    QStringLiteral("馆藏家谱"),         QStringLiteral("历史地图档案"),         QStringLiteral("契约文书档案"),
    QStringLiteral("人物档案")};

const QStringList kSurnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                               QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
                               QStringLiteral("周"), QStringLiteral("吴"), QStringLiteral("徐"), QStringLiteral("孙"),
                               QStringLiteral("马"), QStringLiteral("朱"), QStringLiteral("胡"), QStringLiteral("郭")};
const QStringList kGivenNames = {
    QStringLiteral("建国"), QStringLiteral("秀英"), QStringLiteral("志强"), QStringLiteral("丽华"),
    QStringLiteral("海燕"), QStringLiteral("国庆"), QStringLiteral("红梅"), QStringLiteral("建华"),
    QStringLiteral("卫东"), QStringLiteral("文斌"), QStringLiteral("晓峰"), QStringLiteral("桂兰"),
    QStringLiteral("明"),   QStringLiteral("静"),   QStringLiteral("伟"),   QStringLiteral("敏")};
const QStringList kStreets = {QStringLiteral("文化路"), QStringLiteral("人民路"), QStringLiteral("建设路"),
                              QStringLiteral("解放路"), QStringLiteral("中山路"), QStringLiteral("黄河路"),
                              QStringLiteral("健康路"), QStringLiteral("政通路")};

struct ProtectionKind
{
    QString name;
    bool area;
    bool devices;
    QString work;
};
// The area and devices flags decide whether a project gets a tckmj area, a zjsb device count, or
// both.
const QList<ProtectionKind> kProtectionKinds = {
    {QStringLiteral("特藏库新建工程"), true, false, QStringLiteral("新建重点档案特藏库，配套温湿度控制和安防设施")},
    {QStringLiteral("特藏库改造工程"), true, false, QStringLiteral("对现有库房进行防火、防潮、防光改造")},
    {QStringLiteral("档案密集架购置"), false, true, QStringLiteral("购置智能密集架，提高库房存储容量")},
    {QStringLiteral("恒温恒湿设备购置"), false, true, QStringLiteral("购置恒温恒湿机组，改善重点档案保管环境")},
    {QStringLiteral("防火防盗监控系统建设"), false, true, QStringLiteral("建设库房消防报警和视频监控系统")},
    {QStringLiteral("除湿消毒设备购置"), false, true, QStringLiteral("购置除湿机和档案消毒柜")},
    {QStringLiteral("特藏库扩建及装具配置"), true, true, QStringLiteral("扩建特藏库并配置防磁柜、底图柜等装具")}};

const QStringList kAcquisitionNames = {QStringLiteral("散存民间革命历史档案征集"), QStringLiteral("名人手稿征集"),
                                       QStringLiteral("老照片征集"), QStringLiteral("地方特色档案征集")};

// The project name and the work done for one rescue method.
QString rescueWork(const QString &method)
{
    static const QHash<QString, QString> work = {{QStringLiteral("修裱"), QStringLiteral("修裱")},
                                                 {QStringLiteral("去酸"), QStringLiteral("脱酸处理")},
                                                 {QStringLiteral("缩微"), QStringLiteral("缩微拍摄")},
                                                 {QStringLiteral("数字化"), QStringLiteral("数字化")},
                                                 {QStringLiteral("复制"), QStringLiteral("仿真复制")},
                                                 {QStringLiteral("声像档案转换"), QStringLiteral("载体转换")},
                                                 {QStringLiteral("购置"), QStringLiteral("抢救设备购置")}};
    // A method that is not in the table is used as its own work text.
    return work.value(method, method);
}

QString phoneAreaCode(const QString &division)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("4101"), QStringLiteral("0371")}, {QStringLiteral("4102"), QStringLiteral("0378")},
        {QStringLiteral("4103"), QStringLiteral("0379")}, {QStringLiteral("4104"), QStringLiteral("0375")},
        {QStringLiteral("4105"), QStringLiteral("0372")}, {QStringLiteral("4106"), QStringLiteral("0392")},
        {QStringLiteral("4107"), QStringLiteral("0373")}, {QStringLiteral("4108"), QStringLiteral("0391")},
        {QStringLiteral("4109"), QStringLiteral("0393")}, {QStringLiteral("4110"), QStringLiteral("0374")},
        {QStringLiteral("4111"), QStringLiteral("0395")}, {QStringLiteral("4112"), QStringLiteral("0398")},
        {QStringLiteral("4113"), QStringLiteral("0377")}, {QStringLiteral("4114"), QStringLiteral("0370")},
        {QStringLiteral("4115"), QStringLiteral("0376")}, {QStringLiteral("4116"), QStringLiteral("0394")},
        {QStringLiteral("4117"), QStringLiteral("0396")}};
    // The lookup uses the division's first four digits, and unknown divisions get the default.
    return codes.value(division.left(4), QStringLiteral("0371"));
}

// The prepared inserts of one report year.
struct YearInserts
{
    // All five inserts are prepared on the year's tables when this is built. A table that is
    // missing makes its first add() fail with the prepare error.
    explicit YearInserts(const QString &year)
        : projects(Db::Main, YearTable(QStringLiteral("tblxm"), year), kProjectColumns),
          texts(Db::Main, YearTable(QStringLiteral("tblbz"), year),
                {QStringLiteral("bm"), QStringLiteral("dwbm"), QStringLiteral("bz")}),
          reasons(Db::Main, YearTable(QStringLiteral("tblly"), year),
                  {QStringLiteral("dwbm"), QStringLiteral("gznr"), QStringLiteral("sqsj")}),
          archiveOpinions(
              Db::Main, YearTable(QStringLiteral("tbltjdashyj"), year),
              {QStringLiteral("dwbm"), QStringLiteral("tjdayj"), QStringLiteral("tjdafzr"), QStringLiteral("tjdasj")}),
          financeOpinions(
              Db::Main, YearTable(QStringLiteral("tbltjczshyj"), year),
              {QStringLiteral("dwbm"), QStringLiteral("tjczyj"), QStringLiteral("tjczfzr"), QStringLiteral("tjczsj")})
    {
    }
    BulkInsert projects, texts, reasons, archiveOpinions, financeOpinions;
};

class DemoGenerator
{
public:
    // One Dice per generator, seeded once, so every draw depends on the seed and on the order of
    // the calls.
    explicit DemoGenerator(const DemoOptions &options) : m_options(options), m_dice(options.seed) {}
    bool run(QString *error);

private:
    bool fail(const QString &what);
    bool loadReferenceData();
    void planUnits();
    void addUnit(const QString &code, const QString &name, const QString &kind, const QString &division,
                 const QString &upper);
    void addFillingUnits(const QString &office, const QString &division, const QString &place);
    void planItems();
    bool writeUnits(Db db);
    bool writeExperts();
    bool writeYear(int year);
    bool writeRescueProjects(int year, int unitIndex, const QString &date, YearInserts &out);
    bool writeProtectionProjects(int year, int unitIndex, const QString &date, YearInserts &out);
    bool writeProject(YearInserts &out, const Project &project);
    Review drawReview(const Funds &applied);
    const ReviewState &centralDecision();
    double centralFunds(const ReviewState &state, double provinceApproved);
    bool writeOpinions(int year, const DemoUnit &unit, const QString &date, YearInserts &out);
    bool writeControlNumbers(int year);
    QString divisionOverItsControlNumber() const;
    bool writeSurveyItems();
    qint64 nextTextId(int year);
    QString personName() { return m_dice.pick(kSurnames) + m_dice.pick(kGivenNames); }
    QString applicationDate(int year)
    {
        // The application date is 1 March plus 0 to 80 days, in the "yyyyMMdd" pattern.
        return QDate(year, 3, 1).addDays(m_dice.range(0, 80)).toString(QStringLiteral("yyyyMMdd"));
    }
    const ReviewState &stateNamed(const QString &name) const;

    DemoOptions m_options;
    Dice m_dice;
    QString m_passwordHash;
    QString m_error;
    QHash<QString, QString> m_divisionNames;
    QList<QString> m_cities;
    QHash<QString, QStringList> m_counties;
    QStringList m_methods;
    QList<ReviewState> m_states;
    QList<DemoUnit> m_units;
    QHash<QString, QList<SurveyItem>> m_items;
    QStringList m_officeDivisions;
    // Central funds of the year per unit division (applied, and approved by the province); ordered, so that the
    // sums repeat exactly.
    struct CentralFunds
    {
        double applied = 0;
        double approved = 0;
    };
    QMap<QString, CentralFunds> m_centralByDivision;
    qint64 m_textCounter = 0;
};

// Only the first error is kept, so later failures cannot hide the first cause. It always returns
// false, so callers can write `return fail(...)`.
bool DemoGenerator::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

bool DemoGenerator::loadReferenceData()
{
    Recordset divisions;
    if (!OpenRecordset(divisions, QStringLiteral("select xzqhbm, xzqhmc from tblxzqh order by xzqhbm")))
        return fail(LastDatabaseError());
    for (divisions.moveFirst(); !divisions.eof(); divisions.moveNext()) {
        const QString code = divisions.text(QStringLiteral("xzqhbm"));
        m_divisionNames.insert(code, divisions.text(QStringLiteral("xzqhmc")));
        // Only codes starting with "41" and below level 1 are kept. Level 2 codes become cities.
        // Deeper codes are grouped under their city, which is the first four digits plus "00", so
        // "410102" falls under "410100".
        if (!code.startsWith(QLatin1String("41")) || DivisionLevel(code) == 1)
            continue;
        if (DivisionLevel(code) == 2)
            m_cities << code;
        else
            m_counties[code.left(4) + QStringLiteral("00")] << code;
    }
    // Counties and county-level cities first, city districts after them.
    for (QStringList &counties : m_counties)
        std::stable_sort(counties.begin(), counties.end(), [this](const QString &a, const QString &b) {
            return !m_divisionNames.value(a).endsWith(QStringLiteral("区")) &&
                   m_divisionNames.value(b).endsWith(QStringLiteral("区"));
        });

    Recordset methods;
    if (!OpenRecordset(methods, QStringLiteral("select qjfs from tblqjfs order by bm")))
        return fail(LastDatabaseError());
    for (methods.moveFirst(); !methods.eof(); methods.moveNext())
        m_methods << methods.text(QStringLiteral("qjfs"));

    Recordset states;
    if (!OpenRecordset(states, QStringLiteral("select ztbm, zt, sb from tblshzt order by ztbm")))
        return fail(LastDatabaseError());
    for (states.moveFirst(); !states.eof(); states.moveNext()) {
        ReviewState state{states.text(QStringLiteral("zt")), states.text(QStringLiteral("sb")), {}};
        Recordset reasons;
        // A state without reasons gets its own name as its single reason, so pick() never sees an
        // empty list.
        OpenRecordset(reasons, QStringLiteral("select ly from tblshly where ztbm=? order by bm"),
                      {states.value(QStringLiteral("ztbm"))});
        for (reasons.moveFirst(); !reasons.eof(); reasons.moveNext())
            state.reasons << reasons.text(QStringLiteral("ly"));
        if (state.reasons.isEmpty())
            state.reasons << state.name;
        m_states << state;
    }
    // This also covers the later uses of these lists: the rescue methods are taken modulo their
    // count, and writeExperts() uses the first city.
    if (m_methods.isEmpty() || m_cities.isEmpty())
        return fail(QStringLiteral("reference data missing"));
    for (const QString &fixed : {kApproved, kApprovedAdjusted, kRejected}) {
        // stateNamed() falls back to the first state, so a different name back means the state
        // does not exist.
        if (stateNamed(fixed).name != fixed)
            return fail(QStringLiteral("review state missing: ") + fixed);
    }
    return true;
}

const ReviewState &DemoGenerator::stateNamed(const QString &name) const
{
    for (const ReviewState &state : m_states) {
        if (state.name == name)
            return state;
    }
    return m_states.first();
}

void DemoGenerator::addUnit(const QString &code, const QString &name, const QString &kind, const QString &division,
                            const QString &upper)
{
    DemoUnit u;
    u.code = code;
    u.name = name;
    u.kind = kind;
    u.division = division;
    u.upper = upper;
    u.level = DivisionLevel(division);
    // The province name comes from the first two digits plus "0000". The city name is added only
    // from level 2, and the county name only at level 3, so the place text grows with the level.
    u.province = m_divisionNames.value(division.left(2) + QStringLiteral("0000"));
    if (u.level >= 2)
        u.city = m_divisionNames.value(division.left(4) + QStringLiteral("00"));
    if (u.level == 3)
        u.county = m_divisionNames.value(division);
    const QString place = u.province + u.city + u.county;
    // Each unit uses its draws in this fixed order: head, phone, street, house number, store area,
    // usable share, holdings and key-archive share.
    u.head = personName();
    u.phone = phoneAreaCode(division) + QStringLiteral("-6") + QString::number(m_dice.range(1000000, 9999999));
    u.address = place + m_dice.pick(kStreets) + QString::number(m_dice.range(1, 300)) + QStringLiteral("号");
    u.mail = code.toLower() + QStringLiteral("@hada.gov.cn");
    u.storeArea = m_dice.range(300, 8000);
    // For example, a store area of 1000 with a fraction of 0.8 gives a usable area of 800.
    u.usableArea = std::round(u.storeArea * m_dice.fraction(0.6, 0.95));
    u.holdings = m_dice.range(20000, 600000);
    u.keyArchives = int(u.holdings * m_dice.fraction(0.05, 0.3));
    m_units << u;
}

void DemoGenerator::addFillingUnits(const QString &office, const QString &division, const QString &place)
{
    // A negative count gives no units, and a scale below 1 counts as 1. For example, 4 per office
    // at scale 3 gives 12 units per office.
    const int count = qMax(0, m_options.unitsPerOffice) * qMax(1, m_options.scale);
    for (int i = 0; i < count; ++i) {
        QString name;
        if (i < kInstitutions.size()) {
            name = place + kInstitutions.at(i);
        } else {
            const int extra = i - int(kInstitutions.size());
            // After the twelve named institutions, the three numbered patterns take turns, and the
            // number goes up by one every three units starting from 2. The 13th to 15th units get
            // 2 and the 16th to 18th get 3.
            name = place + kNumberedInstitutions.at(extra % kNumberedInstitutions.size()).arg(extra / 3 + 2);
        }
        // The unit code is the division followed by a three-digit number. Division "410100" with i
        // = 0 gives "410100001".
        addUnit(division + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), name, QStringLiteral("0"),
                division, office);
    }
}

void DemoGenerator::planUnits()
{
    const QString province = QStringLiteral("410000");
    const QString provinceName = m_divisionNames.value(province);
    addUnit(kCentralOffice, QStringLiteral("国家档案局"), QStringLiteral("1"), kCentralDivision, QStringLiteral("0"));
    // addUnit() has already drawn a phone and an address for the top office. They are overwritten
    // here, but the draws still happen, so the later sequence is not shifted.
    m_units.last().phone = QStringLiteral("010-6") + QString::number(m_dice.range(1000000, 9999999));
    m_units.last().address = QStringLiteral("北京市西城区档案路1号");
    const QString provinceOffice = province + QLatin1Char('X');
    addUnit(provinceOffice, provinceName + QStringLiteral("档案局"), QStringLiteral("1"), province, kCentralOffice);
    m_officeDivisions << province;
    addFillingUnits(provinceOffice, province, provinceName);

    // The number of cities is clamped to the ones available, and cities are taken in code order.
    const int cities = qBound(0, m_options.cities, int(m_cities.size()));
    for (int c = 0; c < cities; ++c) {
        const QString city = m_cities.at(c);
        const QString cityOffice = city + QLatin1Char('X');
        addUnit(cityOffice, m_divisionNames.value(city) + QStringLiteral("档案局"), QStringLiteral("1"), city,
                provinceOffice);
        m_officeDivisions << city;
        addFillingUnits(cityOffice, city, m_divisionNames.value(city));
        const QStringList counties = m_counties.value(city);
        // Counties are taken from the sorted list, so counties and county-level cities come before
        // city districts.
        const int countyCount = qBound(0, m_options.countiesPerCity, int(counties.size()));
        for (int k = 0; k < countyCount; ++k) {
            const QString county = counties.at(k);
            const QString countyOffice = county + QLatin1Char('X');
            addUnit(countyOffice, m_divisionNames.value(county) + QStringLiteral("档案局"), QStringLiteral("1"), county,
                    cityOffice);
            m_officeDivisions << county;
            addFillingUnits(countyOffice, county, m_divisionNames.value(county));
        }
    }
}

void DemoGenerator::planItems()
{
    const int perUnit = qBound(0, m_options.itemsPerUnit, 32767);
    // Survey items date from 2007, or from lastYear when that is earlier, up to lastYear.
    const int firstYear = qMin(2007, m_options.lastYear);
    for (const DemoUnit &unit : std::as_const(m_units)) {
        if (unit.kind != QLatin1String("0"))
            continue;
        QList<SurveyItem> items;
        // Each unit gets its own random rotation of the 16 categories. From k = 16 on, names
        // repeat with a batch suffix, so k = 16 gives "（第2批）".
        const int offset = m_dice.range(0, int(kItemCategories.size()) - 1);
        for (int k = 0; k < perUnit; ++k) {
            SurveyItem item;
            item.serial = k + 1;
            item.name = kItemCategories.at((offset + k) % kItemCategories.size());
            if (k >= kItemCategories.size())
                item.name += QStringLiteral("（第%1批）").arg(k / kItemCategories.size() + 1);
            item.total = m_dice.range(500, 60000);
            // The figures nest: `due` is at most `total`, `done` is at most `due`, and `open` is
            // the rest. Central and provincial funds are drawn only when something was done.
            item.due = int(item.total * m_dice.fraction(0.1, 0.7));
            item.done = int(item.due * m_dice.fraction(0.0, 0.6));
            item.open = item.due - item.done;
            item.central = item.done > 0 ? m_dice.money(0, 40) : 0.0;
            item.provincial = item.done > 0 ? m_dice.money(0, 15) : 0.0;
            item.other = m_dice.chance(0.3) ? m_dice.money(0, 8) : 0.0;
            item.year = m_dice.range(firstYear, m_options.lastYear);
            items << item;
        }
        m_items.insert(unit.code, items);
    }
}

bool DemoGenerator::writeUnits(Db db)
{
    BulkInsert insert(db, QStringLiteral("tbldw"), kUnitColumns);
    for (const DemoUnit &u : std::as_const(m_units)) {
        // Every unit gets the same password hash, which is computed once in run().
        if (!insert.add({u.code, u.name, u.kind, u.division, u.upper, u.level, u.province, u.city, u.county,
                         m_passwordHash, u.head, u.phone, u.address, u.mail, u.storeArea, u.usableArea, u.holdings,
                         u.keyArchives}))
            return fail(QStringLiteral("tbldw: ") + insert.error());
    }
    return true;
}

bool DemoGenerator::writeExperts()
{
    struct Expert
    {
        const char *user;
        const char *name;
        const char *workUnit;
        const char *post;
        QString unit;
        int group;
        const char *leader;
        QString divisions;
    };
    // At least one city is used even when the option is 0, so both groups and the last expert have
    // a division. The chosen cities are split with the first half rounding up, so 5 cities give
    // groups of 3 and 2. With one city, both groups share it.
    const int cities = qBound(1, m_options.cities, int(m_cities.size()));
    const QStringList chosen = m_cities.mid(0, cities);
    const int half = (cities + 1) / 2;
    const QString firstGroup = chosen.mid(0, half).join(QLatin1Char(','));
    const QString secondGroup = cities > 1 ? chosen.mid(half).join(QLatin1Char(',')) : firstGroup;
    const QString province = QStringLiteral("410000X");
    const QList<Expert> experts = {
        {"sjzj01", "李建华", "河南省档案局", "研究馆员", province, 1, "1", firstGroup},
        {"sjzj02", "王秀英", "河南省档案馆", "副研究馆员", province, 1, "0", firstGroup},
        {"sjzj03", "张志强", "郑州大学历史学院", "教授", province, 2, "1", secondGroup},
        {"sjzj04", "刘丽华", "河南省财政厅", "高级会计师", province, 2, "0", secondGroup},
        {"zyzj01", "陈国庆", "中国第一历史档案馆", "研究馆员", kCentralOffice, 1, "1", kCentralDivision},
        {"zyzj02", "杨红梅", "中央档案馆", "研究馆员", kCentralOffice, 1, "0", kCentralDivision},
        {"zyzj03", "赵卫东", "国家档案局技术部", "高级工程师", kCentralOffice, 2, "1", kCentralDivision},
        {"sjsh01", "黄文斌", "郑州市档案局", "馆员", chosen.first() + QLatin1Char('X'), 1, "1", chosen.first()}};
    BulkInsert insert(Db::Main, QStringLiteral("tblzj"),
                      {QStringLiteral("zjbm"), QStringLiteral("yhm"), QStringLiteral("mm"), QStringLiteral("xm"),
                       QStringLiteral("gzdw"), QStringLiteral("zwjb"), QStringLiteral("lxdh"), QStringLiteral("dwbm"),
                       QStringLiteral("zb"), QStringLiteral("xzfzr")});
    BulkInsert rights(Db::Main, QStringLiteral("tblzjqx"), {QStringLiteral("zjbm"), QStringLiteral("xzqhbm")});
    // Expert codes count from 1 in list order and join tblzj to tblzjqx.
    int code = 0;
    for (const Expert &e : experts) {
        ++code;
        const QString phone = e.unit == kCentralOffice
                                  ? QStringLiteral("010-8") + QString::number(m_dice.range(1000000, 9999999))
                                  : QStringLiteral("0371-6") + QString::number(m_dice.range(1000000, 9999999));
        if (!insert.add({code, QString::fromLatin1(e.user), m_passwordHash, QString::fromUtf8(e.name),
                         QString::fromUtf8(e.workUnit), QString::fromUtf8(e.post), phone, e.unit, e.group,
                         QString::fromLatin1(e.leader)}))
            return fail(QStringLiteral("tblzj: ") + insert.error());
        // Each expert's rights row holds the whole comma-joined division list as one text.
        if (!rights.add({code, e.divisions}))
            return fail(QStringLiteral("tblzjqx: ") + rights.error());
    }
    return true;
}

// Eighteen digits as the program makes them (date, time, hundredths, two random digits), but counted from the
// start of the year's application period so that the same seed gives the same numbers.
qint64 DemoGenerator::nextTextId(int year)
{
    // The counter is never reset, even between years. The time part is 08:00 plus n/100 seconds,
    // followed by n%100 as two digits and two random digits. For example, n = 250 gives 08:00:02,
    // then "50", then the random pair.
    const qint64 n = m_textCounter++;
    const QDateTime at = QDateTime(QDate(year, 3, 1), QTime(8, 0)).addSecs(n / 100);
    const QString id =
        at.toString(QStringLiteral("yyyyMMddHHmmss")) +
        QStringLiteral("%1%2").arg(n % 100, 2, 10, QLatin1Char('0')).arg(m_dice.range(0, 99), 2, 10, QLatin1Char('0'));
    return id.toLongLong();
}

Review DemoGenerator::drawReview(const Funds &applied)
{
    Review r;
    r.approved = applied;
    // A quarter of the projects stay unreviewed. Their approved funds equal the applied ones, and
    // every review column is NULL except ZYZJSFZC.
    if (!m_dice.chance(0.75))
        return r; // not reviewed yet
    // Province: mostly approvals, some adjustments and refusals, now and then any other state of the code table.
    const double draw = m_dice.fraction(0, 1);
    // Below 0.5 the province approves, up to 0.75 it approves after adjusting, and up to 0.9 it
    // refuses. Above that any state of the table is picked, which may again be one of these three.
    const ReviewState &state = draw < 0.5    ? stateNamed(kApproved)
                               : draw < 0.75 ? stateNamed(kApprovedAdjusted)
                               : draw < 0.9  ? stateNamed(kRejected)
                                             : m_dice.pick(m_states);
    const bool passed = state.passFlag == QLatin1String("1");
    // The factor is 0 when the pass flag is not "1", 0.6 to 0.9 for an adjusted approval, and 1
    // otherwise. For example, 20.00 applied with a factor of 0.75 gives 15.00 approved.
    const double factor = !passed ? 0.0 : state.name == kApprovedAdjusted ? m_dice.fraction(0.6, 0.9) : 1.0;
    r.approved = {round2(applied.central * factor), round2(applied.provincial * factor),
                  round2(applied.other * factor)};
    r.passed = state.passFlag;
    r.state = state.name;
    r.reason = m_dice.pick(state.reasons);
    // Only projects the province passed go on to the central experts, and only three in four of
    // those.
    if (!passed || !m_dice.chance(0.75))
        return r;

    // Central experts review what the province passed.
    const ReviewState &expert = centralDecision();
    r.expertState = expert.name;
    r.expertReason = m_dice.pick(expert.reasons);
    r.expertFunds = centralFunds(expert, r.approved.central);
    r.expertPassed = expert.passFlag;
    const double f = m_dice.fraction(0, 1);
    // Half of the expert-reviewed projects copy the experts' decision, 30% get a final decision of
    // their own, and in the remaining 20% the final columns stay NULL.
    if (f < 0.5) { // the final approval follows the experts
        r.finalState = r.expertState;
        r.finalReason = r.expertReason;
        r.finalFunds = r.expertFunds;
        r.finalPassed = r.expertPassed;
    } else if (f < 0.8) { // a final approval of its own; the rest still waits for it
        const ReviewState &final = centralDecision();
        r.finalState = final.name;
        r.finalReason = m_dice.pick(final.reasons);
        r.finalFunds = centralFunds(final, r.approved.central);
        r.finalPassed = final.passFlag;
    }
    return r;
}

const ReviewState &DemoGenerator::centralDecision()
{
    const double d = m_dice.fraction(0, 1);
    // 55% are approved, 25% approved after adjusting and 20% refused. Every central decision uses
    // one draw.
    return d < 0.55 ? stateNamed(kApproved) : d < 0.8 ? stateNamed(kApprovedAdjusted) : stateNamed(kRejected);
}

double DemoGenerator::centralFunds(const ReviewState &state, double provinceApproved)
{
    // A refusal gives no central funds, an adjusted approval gives 50–90% of what the province
    // approved (15.00 × 0.6 = 9.00), and a plain approval gives all of it.
    if (state.name == kRejected)
        return 0.0;
    if (state.name == kApprovedAdjusted)
        return round2(provinceApproved * m_dice.fraction(0.5, 0.9));
    return provinceApproved;
}

bool DemoGenerator::writeProject(YearInserts &out, const Project &p)
{
    // The detail text is written first under the project's text id, which the project row then
    // stores in qjgznr.
    if (!out.texts.add({p.textId, p.unit, p.detail}))
        return fail(QStringLiteral("tblbz: ") + out.texts.error());
    const Review r = drawReview(p.applied);
    // operator[] starts a division at zero the first time it is seen. The province-approved sum
    // uses the funds after the province's factor.
    CentralFunds &funds = m_centralByDivision[p.division];
    funds.applied += p.applied.central;
    funds.approved += r.approved.central;
    // In the order of kProjectColumns.
    const QVariantList row = {p.serial,
                              p.kind,
                              p.unit,
                              p.name,
                              p.date,
                              p.period,
                              p.method,
                              p.quantity,
                              p.area,
                              p.devices,
                              p.applied.central,
                              p.applied.provincial,
                              p.applied.other,
                              r.approved.central,
                              r.approved.provincial,
                              r.approved.other,
                              p.summary,
                              p.textId,
                              r.passed,
                              r.state,
                              r.reason,
                              r.expertState,
                              r.expertReason,
                              r.expertFunds,
                              r.finalFunds,
                              r.finalPassed,
                              r.finalState,
                              r.finalReason,
                              r.expertPassed,
                              p.link};
    if (!out.projects.add(row))
        return fail(QStringLiteral("tblxm: ") + out.projects.error());
    return true;
}

bool DemoGenerator::writeRescueProjects(int year, int unitIndex, const QString &date, YearInserts &out)
{
    const DemoUnit &unit = m_units.at(unitIndex);
    const QList<SurveyItem> &items = m_items[unit.code];
    int linked = 0;
    for (int k = 0; k < m_options.rescueProjectsPerUnit; ++k) {
        Project p;
        // The methods take turns by unit index, year and project number, so neighbouring units and
        // years start on different methods.
        QString method = m_methods.at((unitIndex + year + k) % m_methods.size());
        // Once every item of the unit has a project this year, the remaining projects become
        // acquisitions. A unit with no items only gets acquisitions.
        if (method != kAcquisition && linked >= items.size())
            method = kAcquisition; // every item of the unit is already linked this year
        p.method = method;
        if (method == kAcquisition) {
            p.name = m_dice.pick(kAcquisitionNames);
            p.quantity = m_dice.range(20, 500);
            // chopped(2) drops the trailing "征集", so "名人手稿征集" becomes "名人手稿".
            p.summary = QStringLiteral("面向社会征集%1，计划征集%2件。").arg(p.name.chopped(2)).arg(p.quantity);
        } else {
            // One item per project and year: the same item is never linked twice in a year.
            const SurveyItem &item = items.at((year * 7 + linked) % items.size());
            ++linked;
            const QString work = rescueWork(method);
            p.link = QString::number(item.serial);
            p.name = item.name + work + QStringLiteral("项目");
            // The quantity is 10–40% of the open count, but never less than 1, even when nothing
            // is open.
            p.quantity = qMax(1, int(item.open * m_dice.fraction(0.1, 0.4)));
            p.summary = method == QLatin1String("购置")
                            ? QStringLiteral("为抢救%1购置专用设备，涉及档案%2卷。").arg(item.name).arg(p.quantity)
                            : QStringLiteral("对%1中%2卷进行%3。").arg(item.name).arg(p.quantity).arg(work);
        }
        p.detail = p.summary + QStringLiteral("项目由%1组织实施，聘请专业技术人员按照档案保护技术规范作业，"
                                              "实施周期内完成全部工作并通过验收，成果纳入馆藏管理。")
                                   .arg(unit.name);
        p.serial = k + 1;
        p.kind = QStringLiteral("0");
        p.unit = unit.code;
        p.division = unit.division;
        p.date = date;
        p.period = m_dice.range(3, 12);
        const double central = m_dice.money(3, 60);
        // The provincial share is up to half the central amount, and other funds are up to 5.
        p.applied = {central, m_dice.money(0, central * 0.5), m_dice.money(0, 5)};
        p.textId = nextTextId(year);
        if (!writeProject(out, p))
            return false;
    }
    return true;
}

bool DemoGenerator::writeProtectionProjects(int year, int unitIndex, const QString &date, YearInserts &out)
{
    const DemoUnit &unit = m_units.at(unitIndex);
    for (int k = 0; k < m_options.protectionProjectsPerUnit; ++k) {
        const ProtectionKind &kind = kProtectionKinds.at(m_dice.range(0, int(kProtectionKinds.size()) - 1));
        Project p;
        p.serial = k + 1;
        p.kind = QStringLiteral("1");
        p.unit = unit.code;
        p.division = unit.division;
        p.name = unit.name + kind.name;
        p.date = date;
        p.period = m_dice.range(6, 12);
        // An area or device count the kind does not use stays invalid and is written as NULL.
        p.area = kind.area ? QVariant(m_dice.range(200, 1500)) : QVariant();
        p.devices = kind.devices ? QVariant(m_dice.range(10, 300)) : QVariant();
        p.quantity = m_dice.range(5000, 80000);
        p.summary = kind.work + QStringLiteral("，净增保护容量%1卷。").arg(p.quantity);
        p.detail = p.summary + QStringLiteral("建成后重点档案全部实现分库保管，库房温湿度、防火、防盗、"
                                              "防光、防有害生物等条件达到档案馆建设标准。");
        const double central = m_dice.money(10, 120);
        p.applied = {central, m_dice.money(0, central * 0.4), m_dice.money(0, 10)};
        p.textId = nextTextId(year);
        if (!writeProject(out, p))
            return false;
    }
    return true;
}

bool DemoGenerator::writeOpinions(int year, const DemoUnit &unit, const QString &date, YearInserts &out)
{
    // The application date is parsed back so the opinion dates can fall 3–15 and 5–20 days after
    // it.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    if (m_dice.chance(0.85)) {
        const qint64 id = nextTextId(year);
        const QString text = QStringLiteral("经审核，%1申报的%2年度重点档案抢救与保护项目真实、必要，"
                                            "实施方案可行，经费预算合理，同意申报。")
                                 .arg(unit.name)
                                 .arg(year);
        // The text row is written before the opinion row that points to it by id.
        if (!out.texts.add({id, unit.code, text}) ||
            !out.archiveOpinions.add(
                {unit.code, id, personName(), day.addDays(m_dice.range(3, 15)).toString(QStringLiteral("yyyyMMdd"))}))
            return fail(QStringLiteral("tbltjdashyj: ") + out.texts.error() + out.archiveOpinions.error());
    }
    if (m_dice.chance(0.8)) {
        const qint64 id = nextTextId(year);
        const QString text = QStringLiteral("同意申报。地方配套经费%1万元已列入%2年度财政预算，将按时足额拨付，"
                                            "专款专用。")
                                 .arg(m_dice.money(2, 30), 0, 'f', 2)
                                 .arg(year);
        if (!out.texts.add({id, unit.code, text}) ||
            !out.financeOpinions.add(
                {unit.code, id, personName(), day.addDays(m_dice.range(5, 20)).toString(QStringLiteral("yyyyMMdd"))}))
            return fail(QStringLiteral("tbltjczshyj: ") + out.texts.error() + out.financeOpinions.error());
    }
    return true;
}

// Each office's division gets a control number above what its units asked for, so that they can report, except
// one county (the last one) whose control number is below it, so that the refusal can be tried as well. The sum
// is the one the report check compares: applied central funds, for the province those the province approved.
bool DemoGenerator::writeControlNumbers(int year)
{
    BulkInsert insert(Db::Main, YearTable(QStringLiteral("tblkzs"), QString::number(year)),
                      {QStringLiteral("xzqhbm"), QStringLiteral("kzs"), QStringLiteral("kzbl")});
    // The county that gets a control number below what its units asked for is chosen once per
    // year.
    const QString overDivision = divisionOverItsControlNumber();
    for (const QString &division : std::as_const(m_officeDivisions)) {
        const QString prefix = DivisionPrefix(division);
        // A two-character prefix marks the province, which sums province-approved funds. Every
        // other office sums applied funds over the divisions whose codes start with its prefix.
        const bool province = prefix.size() == 2;
        double asked = 0;
        for (auto it = m_centralByDivision.cbegin(); it != m_centralByDivision.cend(); ++it) {
            if (it.key().startsWith(prefix))
                asked += province ? it.value().approved : it.value().applied;
        }
        // The chosen county gets a factor of 0.55–0.85, every other office 1.1–1.5. For example,
        // 100.00 asked with a factor of 1.25 gives 125.00.
        const double factor = division == overDivision ? m_dice.money(0.55, 0.85) : m_dice.money(1.1, 1.5);
        const double controlRatio = m_dice.money(0.6, 0.9);
        // Rounding up to cents keeps the control number from falling below asked × factor by a
        // rounding step.
        if (!insert.add({division, std::ceil(asked * factor * 100.0) / 100.0, controlRatio}))
            return fail(QStringLiteral("tblkzs: ") + insert.error());
    }
    return true;
}

QString DemoGenerator::divisionOverItsControlNumber() const
{
    // This finds the last office division with a six-character prefix, which is the last county
    // added. Without counties it is the last office division, and with no divisions at all an
    // empty text.
    for (auto it = m_officeDivisions.crbegin(); it != m_officeDivisions.crend(); ++it) {
        if (DivisionPrefix(*it).size() == 6)
            return *it;
    }
    return m_officeDivisions.isEmpty() ? QString() : m_officeDivisions.last();
}

bool DemoGenerator::writeYear(int year)
{
    YearInserts out(QString::number(year));
    // The per-division sums start again every year, so control numbers reflect that year's
    // projects only.
    m_centralByDivision.clear();
    for (int index = 0; index < m_units.size(); ++index) {
        const DemoUnit &unit = m_units.at(index);
        if (unit.kind != QLatin1String("0"))
            continue; // offices summarise, they declare nothing themselves
        const QString date = applicationDate(year);
        // The reason text gets its own text id, and tblly stores that id in gznr next to the
        // application date.
        const qint64 reasonId = nextTextId(year);
        const QString reason =
            QStringLiteral("%1现有馆藏档案%2卷，其中重点档案%3卷。由于年代久远、保管条件有限，部分档案出现纸张酸化、"
                           "霉变、虫蛀和字迹褪色等问题，亟需抢救。为确保重点档案安全，特申请%4年度重点档案抢救与"
                           "保护补助经费。")
                .arg(unit.name)
                .arg(unit.holdings)
                .arg(unit.keyArchives)
                .arg(year);
        if (!out.texts.add({reasonId, unit.code, reason}) || !out.reasons.add({unit.code, reasonId, date}))
            return fail(QStringLiteral("tblly: ") + out.texts.error() + out.reasons.error());
        // The unit's rescue and protection projects and its opinions all share the date drawn
        // above.
        if (!writeRescueProjects(year, index, date, out) || !writeProtectionProjects(year, index, date, out) ||
            !writeOpinions(year, unit, date, out))
            return false;
    }
    return writeControlNumbers(year);
}

bool DemoGenerator::writeSurveyItems()
{
    BulkInsert insert(Db::Survey, QStringLiteral("tblxm"), kItemColumns);
    for (const DemoUnit &unit : std::as_const(m_units)) {
        for (const SurveyItem &i : m_items.value(unit.code)) {
            if (!insert.add({i.serial, QStringLiteral("0"), unit.code, i.name, i.total, i.due, i.done, i.open,
                             i.central, i.provincial, i.other, i.year}))
                return fail(QStringLiteral("dak.tblxm: ") + insert.error());
        }
    }
    return true;
}

bool DemoGenerator::run(QString *error)
{
    m_passwordHash = HashPassword(QString::fromLatin1(kDemoPassword)); // slow on purpose: once for everybody
    // fail() returns false, so a failed hash sets both the message and ok.
    bool ok = !m_passwordHash.isEmpty() || fail(QStringLiteral("password hashing failed"));
    ok = ok && loadReferenceData();
    if (ok) {
        planUnits();
        planItems();
        // Everything in the main database is written in one transaction. A failure at any step
        // ends the year loop, and the commit is skipped.
        Transaction tx(Db::Main);
        ok = tx.isActive() && writeUnits(Db::Main) && writeExperts();
        // The years start at 2006, the same range BuildDemoInstallation created.
        for (int year = 2006; ok && year <= m_options.lastYear; ++year)
            ok = writeYear(year);
        ok = ok && (tx.commit() || fail(LastDatabaseError()));
    }
    if (ok) {
        // The survey database is written only after the main commit succeeded, and it gets its own
        // copy of the units.
        Transaction tx(Db::Survey);
        ok = tx.isActive() && writeUnits(Db::Survey) && writeSurveyItems();
        ok = ok && (tx.commit() || fail(LastDatabaseError()));
    }
    if (!ok && error)
        *error = m_error.isEmpty() ? LastDatabaseError() : m_error;
    return ok;
}

} // namespace

bool BuildDemoInstallation(const QString &home, const DemoOptions &options, QString *error)
{
    // The first year is fixed at 2006, so an earlier last year would leave no years to create.
    if (options.lastYear < 2006 || options.lastYear > 9999) {
        if (error)
            *error = QStringLiteral("bad last year");
        return false;
    }
    QStringList years;
    for (int y = 2006; y <= options.lastYear; ++y)
        years << QString::number(y);
    if (!CreateInstallation(home, years, error))
        return false;

    // The previous home is restored and the databases are closed after the run, whether it
    // succeeded or failed.
    const QString previousHome = HomeDir();
    SetHomeDir(home);
    bool ok = InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase();
    if (!ok && error)
        *error = LastDatabaseError();
    if (ok)
        ok = DemoGenerator(options).run(error);
    CloseDatabases(true);
    SetHomeDir(previousHome);
    return ok;
}

} // namespace kv
