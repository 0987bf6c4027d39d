#include "survey/SurveyLoginWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SurveyRegistry.h"
#include "survey/SurveyMainWindow.h"
#include "survey/SurveyPictures.h"
#include "units/UnitPicker.h"

#include "ui_SurveyLoginWindow.h"

#include <QApplication>
#include <QTimer>

namespace kv {

namespace {

void resetLoginValues()
{
    SessionValues &s = Session();
    s.CurrentDivisionCode.clear();
    s.CurrentProvince.clear();
    s.CurrentCity.clear();
    s.CurrentCounty.clear();
    s.CurrentDivisionName.clear();
    s.PlanCategory = 0;
}

// Columns copied on every login, then columns copied only when the main database holds a value.
const QStringList kAlwaysCopied = {QStringLiteral("XZQHBM"), QStringLiteral("DWMC"), QStringLiteral("DWLX"),
                                   QStringLiteral("SJDWBM"), QStringLiteral("DWJC"), QStringLiteral("SHENG"),
                                   QStringLiteral("SHI"),    QStringLiteral("XIAN"), QStringLiteral("MM")};
const QStringList kCopiedWhenSet = {
    QStringLiteral("FZR"),    QStringLiteral("LXDH"), QStringLiteral("TXDZ"),   QStringLiteral("DZYX"),
    QStringLiteral("KFJZMJ"), QStringLiteral("SYMJ"), QStringLiteral("GCDAZL"), QStringLiteral("GJZDDAS"),
    QStringLiteral("ND"),     QStringLiteral("ZF1"),  QStringLiteral("ZF2"),    QStringLiteral("ZF3"),
    QStringLiteral("ZF4"),    QStringLiteral("ZF5"),  QStringLiteral("SZ1"),    QStringLiteral("SZ2"),
    QStringLiteral("SZ3"),    QStringLiteral("SZ4"),  QStringLiteral("SZ5")};

bool copyDivision(const QString &divisionCode)
{
    if (divisionCode.isEmpty())
        return true;
    Recordset division;
    if (!OpenRecordset(division, QStringLiteral("select * from tblxzqh where xzqhbm=?"), {divisionCode}))
        return false;
    if (division.isEmpty())
        return true;
    const QVariantList values = {division.value(QStringLiteral("xzqhmc")), division.value(QStringLiteral("jhdl")),
                                 division.value(QStringLiteral("sgx")), divisionCode};
    Recordset there;
    if (!OpenRecordset(there, QStringLiteral("select xzqhbm from tblxzqh where xzqhbm=?"), {divisionCode}, Db::Survey))
        return false;
    if (there.isEmpty())
        return ExecuteSql(QStringLiteral("insert into tblxzqh(XZQHMC,JHDL,SGX,XZQHBM) values(?,?,?,?)"), values,
                          Db::Survey);
    return ExecuteSql(QStringLiteral("update tblxzqh set xzqhmc=?,jhdl=?,sgx=? where xzqhbm=?"), values, Db::Survey);
}

} // namespace

bool SynchroniseUnitToSurvey(const QString &unitCode)
{
    Recordset unit;
    if (!OpenRecordset(unit, QStringLiteral("select * from tbldw where dwbm=?"), {unitCode}) || unit.isEmpty())
        return false;
    Transaction tx(Db::Survey);
    if (!tx.isActive())
        return false;
    // A unit that never logged in here has no row yet: create it, so the update below always lands.
    Recordset there;
    if (!OpenRecordset(there, QStringLiteral("select dwbm from tbldw where dwbm=?"), {unitCode}, Db::Survey))
        return false;
    if (there.isEmpty() && !ExecuteSql(QStringLiteral("insert into tbldw(dwbm) values(?)"), {unitCode}, Db::Survey))
        return false;
    QStringList assignments;
    QVariantList values;
    for (const QString &column : kAlwaysCopied) {
        assignments << column + QStringLiteral("=?");
        values << unit.value(column);
    }
    for (const QString &column : kCopiedWhenSet) {
        if (!unit.isNull(column)) {
            assignments << column + QStringLiteral("=?");
            values << unit.value(column);
        }
    }
    values << unitCode;
    if (!ExecuteSql(QStringLiteral("update tbldw set ") + assignments.join(QLatin1Char(',')) +
                        QStringLiteral(" where dwbm=?"),
                    values, Db::Survey))
        return false;
    if (!copyDivision(unit.text(QStringLiteral("xzqhbm")).trimmed()))
        return false;
    return tx.commit();
}

SurveyLoginWindow::SurveyLoginWindow(bool reopenConnections, bool showMainOnSuccess, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SurveyLoginWindow>()), m_reopen(reopenConnections),
      m_showMain(showMainOnSuccess)
{
    m_ui->setupUi(this);
    ShowPictureOrTitle(m_ui->ImaMain, QStringLiteral("login"), QSize(440, 120));

    connect(m_ui->CMDDL, &QPushButton::clicked, this, &SurveyLoginWindow::login);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CMDXZQH, &QPushButton::clicked, this, &SurveyLoginWindow::chooseUnit);
    InstallFieldNavigation(m_ui->TXTDW, QStringLiteral("Y"));
    InstallFieldNavigation(m_ui->TXTMM, QStringLiteral("Y"));

    // Load.
    resetLoginValues();
    if (m_reopen) {
        CloseDatabases(true);
        OpenMainDatabase();
        OpenSurveyDatabase();
    }
    SetFormIcon(this);
    // Only the unit code is remembered; a password is never stored.
    m_ui->TXTDW->setText(UserSetting(QStringLiteral("UNITID")).toString());
    focusPasswordWhenUnitKnown();
}

SurveyLoginWindow::~SurveyLoginWindow() = default;

void SurveyLoginWindow::chooseUnit()
{
    m_ui->TXTSPLASH->setVisible(true);
    QCoreApplication::processEvents();
    UnitPicker picker(this);
    picker.setFlag(1);
    picker.setDWBM(m_ui->TXTDW->text().trimmed());
    m_ui->TXTSPLASH->setVisible(false);
    if (Interaction::instance()->execModal(&picker) == QDialog::Accepted && !picker.getBM().isEmpty()) {
        m_ui->TXTDW->setText(picker.getBM());
        m_ui->TXTMM->setFocus();
    }
}

void SurveyLoginWindow::focusPasswordWhenUnitKnown()
{
    if (!m_ui->TXTDW->text().isEmpty() && m_ui->TXTMM->text().isEmpty())
        m_ui->TXTMM->setFocus();
    else
        m_ui->TXTDW->setFocus();
}

void SurveyLoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { focusPasswordWhenUnitKnown(); });
}

bool SurveyLoginWindow::takeSessionValues(const QString &unitCode)
{
    Recordset unit;
    if (!OpenRecordset(unit, QStringLiteral("select * from tbldw where dwbm=?"), {unitCode}) || unit.isEmpty())
        return false;
    SessionValues &s = Session();
    s.CurrentUnitCode = unit.text(QStringLiteral("dwbm"));
    s.CurrentUnitName = unit.text(QStringLiteral("dwmc"));
    if (!unit.isNull(QStringLiteral("xzqhbm")))
        s.CurrentDivisionCode = unit.text(QStringLiteral("xzqhbm")).trimmed();
    if (!unit.isNull(QStringLiteral("sheng")))
        s.CurrentProvince = unit.text(QStringLiteral("sheng"));
    if (!unit.isNull(QStringLiteral("shi")))
        s.CurrentCity = unit.text(QStringLiteral("shi"));
    if (!unit.isNull(QStringLiteral("xian")))
        s.CurrentCounty = unit.text(QStringLiteral("xian"));
    s.CurrentDivisionName =
        QueryValue(QStringLiteral("select xzqhmc from tblxzqh where xzqhbm=?"), {s.CurrentDivisionCode}).toString();
    if (!s.CurrentDivisionCode.isEmpty())
        s.PlanCategory = GetPlanCategory(s.CurrentDivisionCode);
    return true;
}

bool SurveyLoginWindow::login()
{
    const QString unitCode = m_ui->TXTDW->text().trimmed();
    const QString password = m_ui->TXTMM->text().trimmed();
    m_ui->TXTDW->setText(unitCode);
    m_ui->TXTMM->setText(password);
    if (unitCode.isEmpty()) {
        ShowMessage(QStringLiteral("单位不许空"), 0);
        m_ui->TXTDW->setFocus();
        return false;
    }
    if (password.isEmpty()) {
        ShowMessage(QStringLiteral("密码不许空"), 0);
        m_ui->TXTMM->setFocus();
        return false;
    }
    const QString storedHash =
        QueryValue(QStringLiteral("select mm from tbldw where dwbm=?"), {unitCode}, Db::Main, QString()).toString();
    if (storedHash.isEmpty() || !VerifyPassword(storedHash, password) || !takeSessionValues(unitCode)) {
        ShowMessage(QStringLiteral("单位不存在或密码错误"), 0);
        m_ui->TXTMM->clear();
        m_ui->TXTMM->setFocus();
        return false;
    }
    SetUserSetting(QStringLiteral("UNITID"), unitCode);

    m_ui->Label3->setVisible(true);
    QCoreApplication::processEvents();
    const bool synchronised = SynchroniseUnitToSurvey(Session().CurrentUnitCode) && SynchroniseSurveyRegistry();
    m_ui->Label3->setVisible(false);
    if (!synchronised)
        ShowMessage(QStringLiteral("同步单位信息出现问题,错误号: WSZ") + QStringLiteral("000") +
                        QStringLiteral(" 点击确认继续...请及时联系技术支持人员"),
                    0);

    emit loginSucceeded();
    if (m_showMain) {
        auto *main = new SurveyMainWindow;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
    }
    accept();
    return true;
}

} // namespace kv
