// The assistant's tips in the declaration windows: the [help] text each field speaks on focus or typing, where the
// character stands then, the sad-speak-think sequence of a failed Excel transfer, and silence without a character.
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "declaration/OpinionWindow.h"
#include "declaration/ProtectionProjectWindow.h"
#include "declaration/ReasonWindow.h"
#include "declaration/RescueProjectWindow.h"
#include "declaration/WorkContentEditor.h"
#include "session/Assistant.h"
#include "session/AssistantCharacter.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

const QString kUnit = QStringLiteral("410122001");
// The point where the character is placed and returned to. Tips that walk beside a window take it
// to the right of the window and above this height.
const QPoint kCharacterStart(0, 420);

// The [help] texts of the fixture's main.ini, one for each key the windows read.
const QList<std::pair<QString, QString>> kHelpTexts = {
    {QStringLiteral("Help_Xmls"), QStringLiteral("流水号：本单位项目的顺序号。")},
    {QStringLiteral("Help_Qjfs"), QStringLiteral("抢救方式请点按钮选择。")},
    {QStringLiteral("Help_Focusly"), QStringLiteral("申请理由写明档案现状。")},
    {QStringLiteral("Help_Focusgznr"), QStringLiteral("工作内容写明具体做法。")},
    {QStringLiteral("Help_Focusyj"), QStringLiteral("审核意见由负责人签署。")},
    {QStringLiteral("Help_ExceloutErr"), QStringLiteral("转出没有成功，看看文件是否被占用。")},
    {QStringLiteral("Help_ExcelinErr"), QStringLiteral("转入没有成功，看看表格的格式。")},
};

QString fixtureText(const QString &key)
{
    // An unknown or empty key gives an empty string, so rows without a tip expect an empty
    // balloon.
    for (const auto &[k, text] : kHelpTexts)
        if (k == key)
            return text;
    return QString();
}

std::unique_ptr<QWidget> makeWindow(const QString &name)
{
    if (name == QLatin1String("rescue"))
        return std::make_unique<RescueProjectWindow>();
    if (name == QLatin1String("protection"))
        return std::make_unique<ProtectionProjectWindow>();
    if (name == QLatin1String("reason"))
        return std::make_unique<ReasonWindow>();
    if (name == QLatin1String("work content"))
        return std::make_unique<WorkContentEditor>();
    if (name == QLatin1String("archive opinion"))
        return std::make_unique<OpinionWindow>(OpinionKind::Archive);
    // Any other name gives the finance opinion window, which the "finance opinion" rows rely on.
    return std::make_unique<OpinionWindow>(OpinionKind::Finance);
}

// Shows the window small, its right edge in the middle of the screen to leave room for the character there.
bool showSmall(QWidget &window)
{
    // At least 200 by 150 pixels, so the window is never shown at zero size.
    window.resize(window.minimumSizeHint().expandedTo(QSize(200, 150)));
    // The right edge sits on the screen's centre line, 10 pixels from the top, which leaves the
    // right half free for the character.
    window.move(QGuiApplication::primaryScreen()->availableGeometry().center().x() - window.width(), 10);
    window.show();
    window.activateWindow();
    // Field focus only takes effect in an active window, so callers check this result.
    return QTest::qWaitForWindowActive(&window);
}

// Gives `field` the focus anew, even when it had it already.
void focusAnew(QWidget *field)
{
    // Clearing the focus first makes setFocus deliver a new focus-in even when the field was
    // already focused.
    field->clearFocus();
    field->setFocus(Qt::TabFocusReason);
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << QString::fromLatin1(w->metaObject()->className());
    // Sorted so the comparison does not depend on the order of top-level widgets.
    names.sort();
    return names;
}

} // namespace

class TestAssistantTips : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldTips_data();
    void fieldTips();
    void excelFailures_data();
    void excelFailures();
    void silentWithoutCharacter();

private:
    // The qobject_cast yields null when the character widget is of another type.
    AssistantCharacter *character() const { return qobject_cast<AssistantCharacter *>(m_assistant->characterWidget()); }
    void loadCharacter();

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<Assistant> m_assistant;
};

void TestAssistantTips::init()
{
    // init runs before each data row, so every row gets a fresh installation with the help texts
    // written.
    m_inst.reset(new test::TestInstallation);
    QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
    for (const auto &[key, text] : kHelpTexts)
        QVERIFY(WriteMainIni(QStringLiteral("help"), key, text));
    Session().CurrentUnitCode = kUnit;
    Session().CurrentYear = QStringLiteral("2009");
    Session().ApplicationDate = QStringLiteral("20090310");
    // The assistant has no parent, so the unique_ptr alone owns it.
    m_assistant = std::make_unique<Assistant>(nullptr);
}

void TestAssistantTips::loadCharacter()
{
    QVERIFY(m_assistant->load(QStringLiteral(KORVATH_SOURCE_DIR "/data/agent/archivist.svg")));
    // The action name "moveex" places the hidden character at once; show then makes it appear
    // there.
    m_assistant->action(QStringLiteral("moveex"), QString(), kCharacterStart); // hidden: placed at once
    m_assistant->action(QStringLiteral("show"));
    // Registered as the active assistant, which is what the declaration windows speak through.
    SetActiveAssistant(m_assistant.get());
}

void TestAssistantTips::cleanup()
{
    // Unregistered before destruction, so nothing can reach the assistant once it is deleted.
    SetActiveAssistant(nullptr);
    m_assistant.reset();
    // Objects queued with deleteLater are destroyed now, before the installation they may use is
    // removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_inst.reset();
}

void TestAssistantTips::fieldTips_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("typing"); // a key typed into the field, or else the focus
    QTest::addColumn<QString>("helpKey");
    QTest::addColumn<bool>("walksBeside");

    QTest::newRow("rescue serial") << "rescue"
                                   << "TXTXMLS" << false << "Help_Xmls" << true;
    QTest::newRow("rescue method typed") << "rescue"
                                         << "TXTQJFS" << true << "Help_Qjfs" << true;
    QTest::newRow("protection serial") << "protection"
                                       << "TXTXMLS" << false << "Help_Xmls" << true;
    QTest::newRow("reason text") << "reason"
                                 << "TXTLY" << false << "Help_Focusly" << true;
    QTest::newRow("work content text") << "work content"
                                       << "TXTGZNR" << false << "Help_Focusgznr" << true;
    QTest::newRow("archive opinion") << "archive opinion"
                                     << "TXTYJ" << false << "Help_Focusyj" << false;
    QTest::newRow("finance opinion") << "finance opinion"
                                     << "TXTYJ" << false << "Help_Focusyj" << false;
    // Fields without a tip for that trigger stay silent.
    QTest::newRow("rescue method focused") << "rescue"
                                           << "TXTQJFS" << false << "" << false;
    QTest::newRow("rescue name focused") << "rescue"
                                         << "TXTXMMC" << false << "" << false;
    QTest::newRow("protection name typed") << "protection"
                                           << "TXTXMMC" << true << "" << false;
    QTest::newRow("opinion person") << "archive opinion"
                                    << "TXTFZR" << false << "" << false;
}

void TestAssistantTips::fieldTips()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(bool, typing);
    QFETCH(QString, helpKey);
    QFETCH(bool, walksBeside);

    ScopedScriptedInteraction ui;
    loadCharacter();
    std::unique_ptr<QWidget> w = makeWindow(window);
    QVERIFY(showSmall(*w));
    auto *control = w->findChild<QWidget *>(field);
    QVERIFY2(control, qPrintable(field));
    const QRect frame = w->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Checks there is room right of the window, since otherwise walking beside it could not be
    // verified.
    QVERIFY(frame.right() + character()->figureSize().width() < screen.right()); // room beside the window

    // Whatever showing the window said is forgotten; the character stands where it started.
    m_assistant->action(QStringLiteral("stop"));
    m_assistant->action(QStringLiteral("moveex"), QString(), kCharacterStart);
    QTRY_VERIFY(!character()->isWalking());
    QCOMPARE(m_assistant->balloonText(), QString());

    if (typing)
        QTest::keyClick(control, Qt::Key_X);
    else
        focusAnew(control);
    // A typed key is sent straight to the field, so focus is only required when focus is the
    // trigger.
    QVERIFY(control->hasFocus() || typing);

    // Read right after the trigger, so the balloon must be set synchronously, before any walk
    // ends.
    QCOMPARE(m_assistant->balloonText(), fixtureText(helpKey));
    QTRY_VERIFY(!character()->isWalking());
    if (walksBeside) {
        // Beside means right of the window's frame and higher than the start, y below 420.
        QVERIFY(character()->figurePos().x() > frame.right());
        QVERIFY(character()->figurePos().y() < kCharacterStart.y());
    } else {
        QCOMPARE(character()->figurePos(), kCharacterStart);
    }
    // Tips must never show a message box.
    QVERIFY(ui->messages.isEmpty());
}

void TestAssistantTips::excelFailures_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("file"); // relative to the installation; "" cancels the file dialog
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("helpKey"); // "" when the character must not react

    // A workbook in a missing folder can be neither written nor read.
    QTest::newRow("rescue export") << "rescue" << false << "no-such-folder/out.xls"
                                   << "转出Excel文件失败"
                                   << "Help_ExceloutErr";
    QTest::newRow("protection export") << "protection" << false << "no-such-folder/out.xls"
                                       << "转出Excel文件失败"
                                       << "Help_ExceloutErr";
    QTest::newRow("rescue import") << "rescue" << true << "no-such-folder/in.xls"
                                   << "转入Excel文件失败"
                                   << "Help_ExcelinErr";
    QTest::newRow("protection import") << "protection" << true << "no-such-folder/in.xls"
                                       << "转入Excel文件失败"
                                       << "Help_ExcelinErr";
    QTest::newRow("export cancelled") << "rescue" << false << ""
                                      << ""
                                      << "";
    QTest::newRow("import cancelled") << "protection" << true << ""
                                      << ""
                                      << "";
}

void TestAssistantTips::excelFailures()
{
    QFETCH(QString, window);
    QFETCH(bool, import);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QString, helpKey);

    ScopedScriptedInteraction ui;
    // The queued file name answers the file dialog, and a null string cancels it. One true answer
    // is queued for a question the window may ask.
    ui->fileNames.enqueue(file.isEmpty() ? QString() : m_inst->path(file));
    ui->answers.enqueue(true);
    loadCharacter();
    std::unique_ptr<QWidget> w = makeWindow(window);
    // Only the rescue and protection windows are used here, and the cast relies on both deriving
    // from ProjectEntryWindowBase.
    auto *entry = static_cast<ProjectEntryWindowBase *>(w.get());
    // Each emission's first argument is an action name, collected below in order.
    QSignalSpy acted(m_assistant.get(), &Assistant::acted);

    // Both directions must fail, either because the folder is missing or because the dialog was
    // cancelled.
    const bool done = import ? entry->importExcel() : entry->exportExcel();
    QVERIFY(!done);
    QCOMPARE(ui->lastText(), message);
    // On cancel, no message is shown and the assistant does nothing.
    if (helpKey.isEmpty()) {
        QCOMPARE(acted.count(), 0);
        QCOMPARE(m_assistant->balloonText(), QString());
        return;
    }
    QStringList actions;
    for (const QList<QVariant> &call : acted)
        actions << call.at(0).toString();
    // Exactly sad, then speak, then think. The pose stays Sad and the balloon shows the matching
    // tip.
    QCOMPARE(actions, (QStringList{QStringLiteral("sad"), QStringLiteral("speak"), QStringLiteral("think")}));
    QCOMPARE(m_assistant->currentPose(), QStringLiteral("Sad"));
    QCOMPARE(m_assistant->balloonText(), fixtureText(helpKey));
}

void TestAssistantTips::silentWithoutCharacter()
{
    // An assistant whose character file is missing is registered, as after a failed start; then none at all.
    QVERIFY(!m_assistant->load(m_inst->path(QStringLiteral("agent/none.svg"))));
    // First an assistant whose load failed, then none at all; the same actions must stay silent in
    // both cases.
    for (Assistant *registered : {m_assistant.get(), static_cast<Assistant *>(nullptr)}) {
        SetActiveAssistant(registered);
        ScopedScriptedInteraction ui;
        ui->fileNames.enqueue(m_inst->path(QStringLiteral("missing.xls")));
        ui->answers.enqueue(true);
        RescueProjectWindow rescue;
        QVERIFY(showSmall(rescue));
        // Focusing fields with and without tips, typing and a failing import must all leave only
        // the failure message.
        for (const char *name : {"TXTXMMC", "TXTXMLS", "TXTQJFS"})
            focusAnew(rescue.findChild<QWidget *>(QString::fromLatin1(name)));
        QTest::keyClick(rescue.findChild<QWidget *>(QStringLiteral("TXTQJFS")), Qt::Key_X);
        QVERIFY(!rescue.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("转入Excel文件失败"));

        ReasonWindow reason;
        QVERIFY(showSmall(reason));
        focusAnew(reason.findChild<QWidget *>(QStringLiteral("TXTLY")));
        // Only the two declaration windows may be visible, with no character or balloon window
        // among the top-level widgets.
        QCOMPARE(visibleWindows(),
                 (QStringList{QStringLiteral("kv::ReasonWindow"), QStringLiteral("kv::RescueProjectWindow")}));
        QVERIFY(!m_assistant->isLoaded());
    }
}

// QTEST_MAIN builds a QApplication when widgets are linked, which these windows need.
QTEST_MAIN(TestAssistantTips)
#include "tst_assistant_tips.moc"
