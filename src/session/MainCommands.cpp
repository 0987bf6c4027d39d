/*
 * Describes the management main window's menus, separators and picture buttons as one static list
 * of MainCommand records, and decides for each login which of them are visible. Predicates over
 * LoginFacts sort a login into reviewing user, filling unit, central office, or province or city
 * office. The same predicates drive ClassifyLogin and an ordered table of show or hide rules.
 * ControlVisibility folds that table into a map from name to visibility, which the main window
 * applies, looking entries up by objectName through FindMainCommand and PictureButtonNames.
 */
#include "session/MainCommands.h"

#include "core/Helpers.h"
#include "core/Session.h"

namespace kv {

namespace {

// Compared with the unit code to tell the central office from other summarising offices; it holds
// the same text as LoginService::centralOfficeCode.
const QString kCentralOffice = QStringLiteral("411001X");

// The aggregate order is name, caption, kind; every other field keeps its default, so a menu has
// no parent menu, button or window.
MainCommand menu(const char *name, const char *caption)
{
    return {QString::fromUtf8(name), QString::fromUtf8(caption), CommandKind::Menu};
}

// A separator has no caption; its name lets the visibility rules hide it like any entry.
MainCommand separator(const char *name, const char *menuName)
{
    MainCommand c;
    c.name = QString::fromUtf8(name);
    c.kind = CommandKind::Separator;
    c.menu = QString::fromUtf8(menuName);
    return c;
}

// An empty button means no picture button runs this command; buildPictureButtons matches buttons
// to commands by this field.
MainCommand action(const char *name, const char *caption, const char *menuName, const char *button = "")
{
    MainCommand c;
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.kind = CommandKind::Action;
    c.menu = QString::fromUtf8(menuName);
    c.button = QString::fromUtf8(button);
    return c;
}

// Built on action so that menu and button are set the same way, then given the Window kind;
// windowName is the registry name that openCommandWindow passes to CreateRegisteredWindow.
MainCommand window(const char *name, const char *caption, const char *menuName, const char *windowName,
                   const char *button = "")
{
    MainCommand c = action(name, caption, menuName, button);
    c.kind = CommandKind::Window;
    c.window = QString::fromUtf8(windowName);
    return c;
}

// Takes the command by value and returns the changed copy so it can wrap window(...) inline;
// openCommandWindow hands title to setTitleCaption and templateName to setTitleCllName.
MainCommand withTemplate(MainCommand c, const char *title, const char *templateName)
{
    c.title = QString::fromUtf8(title);
    c.templateName = QString::fromUtf8(templateName);
    return c;
}

MainCommand withLoadingText(MainCommand c)
{
    c.loadingText = true;
    return c;
}

// Marks the entry for the guard in openCommandWindow, which refuses it while the session's
// ApplicationDate is empty.
MainCommand guarded(MainCommand c)
{
    c.needsReasons = true;
    return c;
}

// Order matters: buildMenus puts each separator and entry into the menu that precedes it, so the
// list must start with a menu. Several report entries open the same window and differ only in
// title and template.
QList<MainCommand> buildCommands()
{
    return {
        menu("mnuXT", "系统"),
        window("mnuDY", "打印", "mnuXT", "frm_打印", "imaButton_7"),
        action("mnuSJXZ", "数据修正", "mnuXT"),
        window("mnuSJBF", "数据备份", "mnuXT", "frm_数据备份"),
        window("mnuSJHF", "数据恢复", "mnuXT", "frm_数据恢复"),
        action("mnuSJSC", "数据删除", "mnuXT"),
        separator("mnuG1", "mnuXT"),
        window("mnuyear", "年度管理", "mnuXT", "Sys_切换年度"),
        separator("mnuG8", "mnuXT"),
        window("mnuXGMM", "修改密码", "mnuXT", "frm_修改密码"),
        action("mnuCXDL", "重新登录", "mnuXT"),

        menu("mnuSZ", "设置"),
        withLoadingText(window("mnuDWXX", "单位信息", "mnuSZ", "frm_单位信息维护", "imaDWXX")),
        window("mnuQJFS", "抢救方式", "mnuSZ", "frm_抢救方式维护"),
        withLoadingText(window("mnuKZS", "控制数", "mnuSZ", "frm_控制数维护")),
        separator("mnuG2", "mnuSZ"),
        window("mnuSHZT", "审核状态", "mnuSZ", "frm_审核状态", "imaSHZT"),
        window("mnuSHLY", "审核理由", "mnuSZ", "frm_审核理由", "imaSHLY"),
        separator("mnuG3", "mnuSZ"),
        window("mnuZJSZ", "专家设置", "mnuSZ", "frm_专家设置", "imaZJSZ"),
        window("mnuZJQX", "专家权限", "mnuSZ", "frm_专家权限设置", "imaZJQX"),
        separator("mnuG14", "mnuSZ"),
        withTemplate(window("mnuXJDWTXZYSPJG", "维护中央审批结果", "mnuSZ", "frm_下级单位填写中央审批结果"),
                     "维护中央审批结果", "下级单位填写中央审批结果.cll"),

        menu("mnuSB", "项目申报"),
        window("mnuSQLYJGZNR", "申请理由及工作内容", "mnuSB", "frm_项目申请理由", "imaSQLY"),
        guarded(window("mnuQJXMTB", "抢救项目填报", "mnuSB", "frm_抢救项目填报", "imaQJXMTB")),
        guarded(window("mnuBHXMTB", "保护项目填报", "mnuSB", "frm_保护项目填报", "imaBHXMTB")),
        separator("mnuG13", "mnuSB"),
        withTemplate(window("mnuASDFGHJKL", "补充2006-2008年度数据与清查项目关系", "mnuSB",
                            "frm_管理系统项目与清查项目历史年数据关联"),
                     "补充2006-2008年度数据与清查项目关系", "管理系统项目与清查项目历史年数据关联.cll"),

        menu("mnuCXTJ", "查询统计"),
        window("mnuCFXMTJ", "重复项目统计", "mnuCXTJ", "frm_重复项目统计"),
        withTemplate(window("mnuSHGCBTJ", "审核过程统计表", "mnuCXTJ", "frm_按行政区划统计窗口"), "审核过程情况统计表",
                     "审核过程表.cll"),
        withTemplate(window("mnuFSFW", "分省发文表", "mnuCXTJ", "frm_按行政区划统计窗口"), "分省发文表",
                     "分省发文表.cll"),
        withTemplate(window("mnuGCHZB", "过程汇总表", "mnuCXTJ", "frm_按行政区划统计窗口2"), "过程汇总表",
                     "过程汇总.cll"),
        withTemplate(window("mnuGCTJB", "过程统计表", "mnuCXTJ", "frm_按行政区划统计窗口2"), "过程统计表",
                     "过程统计表.cll"),
        window("mnuYSHZFWB", "预算汇总发文表", "mnuCXTJ", "frm_预算汇总发文统计"),
        separator("mnuG5", "mnuCXTJ"),
        window("mnuFM", "封面", "mnuCXTJ", "frm_封面", "imaButton_2"),
        window("mnuQJMXB", "Korvath抢救明细项目表", "mnuCXTJ", "frm_抢救明细项目表", "imaButton_3"),
        window("mnuBHMXB", "Korvath保护明细项目表", "mnuCXTJ", "frm_保护明细项目表", "imaButton_4"),
        window("mnuJBQKB", "申请单位和项目基本情况表", "mnuCXTJ", "frm_申请单位和项目基本情况表", "imaButton_6"),
        window("mnuSHYJB", "同级档案、财政部门审核意见表", "mnuCXTJ", "frm_审核意见表", "imaButton_5"),
        separator("mnuG6", "mnuCXTJ"),
        window("mnuZBHZ", "Korvath抢救和保护补助费项目市级转报汇总表", "mnuCXTJ", "frm_市级转报汇总表", "imaZBHZ"),
        window("mnuCSHZB", "Korvath抢救和保护补助费项目初审汇总表", "mnuCXTJ", "frm_省级初审汇总表", "imaCSHZB"),

        menu("mnuSH", "审核"),
        window("mnuTJDASHYJ", "同级档案部门审核意见填写", "mnuSH", "frm_同级档案部门审核意见", "imaDAYJ"),
        window("mnuTJCZBMSHYJ", "同级财政部门审核意见填写", "mnuSH", "frm_同级财政部门审核意见", "imaCZYJ"),
        separator("mnuG7", "mnuSH"),
        withLoadingText(window("mnuZJSH", "专家审核", "mnuSH", "frm_专家审核", "imaZJSH")),

        menu("mnuSBSJ", "上报收集"),
        window("mnuSJSB", "数据上报", "mnuSBSJ", "frm_数据上报", "imaButton_0"),
        window("mnuSJSJ", "数据收集", "mnuSBSJ", "frm_数据收集", "imaButton_1"),
        // Which units below have reported (offices only).
        window("mnuSBQK", "上报情况", "mnuSBSJ", "frm_上报情况"),
        separator("mnuG12", "mnuSBSJ"),
        window("mnuSJSJ2006", "收集2006年数据", "mnuSBSJ", "frm_Convert"),

        menu("mnuBZ", "帮助"),
        action("mnuJL", "显示帮助精灵", "mnuBZ"),
        action("mnuYHSC", "用户手册", "mnuBZ"),
        action("mnuBBSM", "编表说明", "mnuBZ"),
        action("mnuDWBM", "档案单位及相关编码", "mnuBZ"),
        window("mnuGY", "关于", "mnuBZ", "frmGY"),
    };
}

// One rule of the visibility table: for the logins it applies to, show or hide the controls named.
struct VisibilityRule
{
    bool (*appliesTo)(const LoginFacts &);
    bool show;
    QStringList controls;
};

// Any non-zero LoginKind counts as reviewing; only 0 is a unit login.
bool reviewing(const LoginFacts &f)
{
    return f.loginKind != 0;
}
bool summarising(const LoginFacts &f)
{
    return f.loginKind == 0 && IsXUnit(f.unitCode);
}
// Example: a summarising unit whose code equals kCentralOffice matches centralOffice, and any
// other summarising unit matches this predicate.
bool summarisingBelowCentre(const LoginFacts &f)
{
    return summarising(f) && f.unitCode != kCentralOffice;
}
bool centralOffice(const LoginFacts &f)
{
    return summarising(f) && f.unitCode == kCentralOffice;
}
// IsCityLevelOffice already requires summarising; provinceLevel covers the remaining summarising
// logins.
bool cityLevel(const LoginFacts &f)
{
    return IsCityLevelOffice(f);
}
bool provinceLevel(const LoginFacts &f)
{
    return summarising(f) && !IsCityLevelOffice(f);
}
bool filling(const LoginFacts &f)
{
    return f.loginKind == 0 && !IsXUnit(f.unitCode);
}
bool unitLogin(const LoginFacts &f)
{
    return f.loginKind == 0;
}
bool xUnitCode(const LoginFacts &f)
{
    return IsXUnit(f.unitCode);
}

// SkipEmptyParts keeps doubled or trailing spaces in the lists from producing an empty control
// name.
QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Applied in order; a later rule overrides an earlier one.
const QList<VisibilityRule> &visibilityRules()
{
    // The table is built once. Since later rules win, take mnuXJDWTXZYSPJG: the central office
    // gets no show rule and centralOffice hides it, while any other summarising office gets the
    // show rule and nothing later hides it. A control that no applying rule names stays out of the
    // result.
    static const QList<VisibilityRule> rules = {
        {reviewing, true, split("mnuXT mnuG1 imaZJSH")},
        {reviewing, false,
         split("mnuSZ mnuSB mnuCXTJ mnuSBSJ mnuG7 mnuTJCZBMSHYJ mnuTJDASHYJ mnuDY mnuSJBF mnuSJHF mnuASDFGHJKL "
               "mnuXJDWTXZYSPJG imaDWXX imaSQLY imaQJXMTB imaBHXMTB imaCZYJ imaDAYJ imaCSHZB imaZBHZ imaZJSZ imaZJQX "
               "imaSHZT imaSHLY imaButton_0 imaButton_1 imaButton_2 imaButton_3 imaButton_4 imaButton_5 imaButton_6 "
               "imaButton_7")},

        {summarisingBelowCentre, false, split("mnuSHGCBTJ mnuFSFW mnuGCHZB mnuGCTJB mnuYSHZFWB")},
        {summarisingBelowCentre, true, split("mnuXJDWTXZYSPJG")},
        {centralOffice, false, split("mnuXJDWTXZYSPJG")},
        {summarising, true, split("mnuSB mnuASDFGHJKL imaCSHZB imaZJSZ imaZJQX imaSHZT imaSHLY")},
        {summarising, false,
         split("mnuSQLYJGZNR mnuQJXMTB mnuBHXMTB mnuG13 imaSQLY imaQJXMTB imaBHXMTB imaCZYJ imaDAYJ imaZJSH")},
        {cityLevel, false, split("mnuCSHZB imaCSHZB")},
        {provinceLevel, false, split("mnuZBHZ imaZBHZ")},

        {filling, false,
         split(
             "mnuSHZT mnuSHLY mnuZJSZ mnuZJQX mnuG2 mnuG3 mnuCFXMTJ mnuG5 mnuG6 mnuCSHZB mnuZJSH mnuSHGCBTJ mnuFSFW "
             "mnuGCHZB mnuGCTJB mnuYSHZFWB mnuZBHZ imaZBHZ imaZJSH imaCSHZB imaZJSZ imaZJQX imaSHZT imaSHLY mnuSBQK")},
        {filling, true, split("imaDWXX imaSQLY imaQJXMTB imaBHXMTB imaCZYJ imaDAYJ mnuASDFGHJKL mnuXJDWTXZYSPJG")},

        {unitLogin, false, split("mnuG7 mnuZJSH")},
        // The tour explains a filling unit's buttons.
        {xUnitCode, false, split("mnuGM")},
    };
    return rules;
}

} // namespace

LoginFacts CurrentLoginFacts()
{
    const SessionValues &s = Session();
    // The year is stored as text; QString::toInt gives 0 for text that is not a number, and that
    // makes RepeatedProjectsVisible false.
    return {s.LoginKind, s.CurrentUnitCode, s.CurrentDivisionCode, s.PlanCategory, s.CurrentYear.toInt()};
}

bool IsCityLevelOffice(const LoginFacts &facts)
{
    // Tests the characters at positions 2 and 3 of the division code. "410100" gives "01", a
    // city-level office unless planCategory is 1; "410000" gives "00", a province-level office.
    return summarising(facts) && facts.divisionCode.mid(2, 2) != QLatin1String("00") && facts.planCategory != 1;
}

// The checks run from the most specific case: reviewing first, then filling. What remains is a
// summarising unit login, which is split into central, city and province offices.
LoginRole ClassifyLogin(const LoginFacts &facts)
{
    if (reviewing(facts))
        return LoginRole::ReviewingUser;
    if (filling(facts))
        return LoginRole::FillingUnit;
    if (centralOffice(facts))
        return LoginRole::CentralOffice;
    return IsCityLevelOffice(facts) ? LoginRole::CityOffice : LoginRole::ProvinceOffice;
}

const QList<MainCommand> &MainCommands()
{
    // A function-local static is built on the first call, so the reference returned here and the
    // pointers from FindMainCommand stay valid for the whole run.
    static const QList<MainCommand> commands = buildCommands();
    return commands;
}

// A linear search in which the first entry with that objectName wins. The assistant's pop-up
// entries are not in the list, and runCommand relies on that to send them to runAction.
const MainCommand *FindMainCommand(const QString &name)
{
    for (const MainCommand &c : MainCommands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QStringList PictureButtonNames()
{
    // Thirteen named task buttons come first, then imaButton_0 to imaButton_7, which the main
    // window maps to pictures by their number.
    QStringList names = split("imaDWXX imaSQLY imaQJXMTB imaBHXMTB imaCZYJ imaDAYJ imaZJSH imaCSHZB imaZBHZ imaZJSZ "
                              "imaZJQX imaSHZT imaSHLY");
    for (int i = 0; i < 8; ++i)
        names << QStringLiteral("imaButton_%1").arg(i);
    return names;
}

bool RepeatedProjectsVisible(const LoginFacts &facts)
{
    // Example: a unit login in 2007 shows the entry, while 2006 or an unreadable year (0) hides
    // it.
    return unitLogin(facts) && facts.currentYear > 2006;
}

QHash<QString, bool> ControlVisibility(const LoginFacts &facts)
{
    QHash<QString, bool> visible;
    for (const VisibilityRule &rule : visibilityRules()) {
        if (!rule.appliesTo(facts))
            continue;
        for (const QString &control : rule.controls)
            visible[control] = rule.show;
    }
    // Runs after the table so that, for unit logins, the year overrides the filling rule that
    // hides this entry; for reviewing logins the key stays absent and the entry keeps its default.
    if (unitLogin(facts))
        visible[QStringLiteral("mnuCFXMTJ")] = RepeatedProjectsVisible(facts);
    return visible;
}

} // namespace kv
