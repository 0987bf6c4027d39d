// The assistant character: the action table, moving, previewing, stopping, the balloon, the silent failures and
// the help texts of main.ini.
#include "core/Settings.h"
#include "session/Assistant.h"
#include "session/AssistantCharacter.h"
#include "session/AssistantPoses.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// initTestCase writes this text as AgentWelcome. showAt must then show it in the balloon.
const QString kWelcome = QStringLiteral("欢迎您，我是档案小助手。");

QString characterFile()
{
    // KORVATH_SOURCE_DIR is joined to the literal at compile time, so the shipped SVG is read from
    // the source tree.
    return QStringLiteral(KORVATH_SOURCE_DIR "/data/agent/archivist.svg");
}

AssistantCharacter *characterOf(const Assistant &assistant)
{
    // Returns null when there is no character widget or when it is not an AssistantCharacter.
    return qobject_cast<AssistantCharacter *>(assistant.characterWidget());
}

// Scans every top-level widget. This is how the tests show that a failed or ended assistant has
// left nothing on screen.
bool anyWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TestAssistant : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void actionTable_data();
    void actionTable();
    void unknownActionChangesNothing();
    void showAtGreetsAtThePoint();
    void moveexWalksAndStaysOnScreen();
    void previewShowsWalksThenSpeaks();
    void stopEndsGestureWalkAndBalloon();
    void silenceWhileHiddenOrWithoutText();
    void missingCharacterIsSilent();
    void activeAssistantReceivesActions();
    void clicksReachTheOwner();
    void gesturesChangeTheDrawing();
    void helpText_data();
    void helpText();
    void shippedHelpKeysAreFilled();
    void renderSamples();

private:
    QTemporaryDir m_home;
};

// Writes a minimal main.ini: an AgentWelcome, a Help_Xmls with text, and a Help_Empty key that has
// no value. SetHomeDir comes after the write, so HelpText and the assistant read this file.
void TestAssistant::initTestCase()
{
    QVERIFY(m_home.isValid());
    QFile ini(m_home.filePath(QStringLiteral("main.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[agent]\nAgentWelcome=%1\n\n[help]\nHelp_Xmls=请填写项目流水号。\nHelp_Empty=\n")
                  .arg(kWelcome)
                  .toUtf8());
    ini.close();
    SetHomeDir(m_home.path());
}

// After each slot, clears the active registration. It also delivers pending deferred deletes, so
// widgets released with deleteLater are gone before the next slot.
void TestAssistant::cleanup()
{
    SetActiveAssistant(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAssistant::actionTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pose");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("balloon");
    QTest::addColumn<int>("style");
    // style holds the Balloon enum as an int, so each row can name None, Speech or Thought.
    const int none = int(AssistantCharacter::Balloon::None);
    const int speech = int(AssistantCharacter::Balloon::Speech);
    const int thought = int(AssistantCharacter::Balloon::Thought);

    // Maps each action to the pose it plays. The pose names differ from the action names and are
    // compared exactly as written, for example "please" → "Pleaseed".
    const QList<std::pair<const char *, const char *>> gestures = {
        {"congratulate", "Congratulate"},
        {"left", "GestureLeft"},
        {"right", "GestureRight"},
        {"down", "GestureDown"},
        {"up", "GestureUp"},
        {"wave", "wave"},
        {"search", "Searching"},
        {"surprise", "Surprised"},
        {"decline", "Decline"},
        {"explain", "Explain"},
        {"sad", "Sad"},
        {"please", "Pleaseed"},
    };
    // Each gesture sets its pose, keeps the figure visible and opens no balloon.
    for (const auto &[action, pose] : gestures)
        QTest::newRow(action) << QString::fromLatin1(action) << QString() << QString::fromLatin1(pose) << true
                              << QString() << none;
    // The action is trimmed and matched without case, so "  Right\t" plays GestureRight.
    QTest::newRow("trimmed, any case") << QStringLiteral("  Right\t") << QString() << QStringLiteral("GestureRight")
                                       << true << QString() << none;
    // speak and think open a balloon with the text, speech and thought respectively, and set no
    // pose.
    QTest::newRow("speak") << QStringLiteral("speak") << QStringLiteral("请先填写单位信息。") << QString() << true
                           << QStringLiteral("请先填写单位信息。") << speech;
    QTest::newRow("think") << QStringLiteral("THINK") << QStringLiteral("让我想一想……") << QString() << true
                           << QStringLiteral("让我想一想……") << thought;
    QTest::newRow("show") << QStringLiteral("show") << QString() << QString() << true << QString() << none;
    QTest::newRow("hide") << QStringLiteral("hide") << QString() << QString() << false << QString() << none;
    // An unknown action and an empty action both leave the state that "show" left: no pose and no
    // balloon, even though text is passed.
    QTest::newRow("unknown") << QStringLiteral("dance") << QStringLiteral("啦啦啦") << QString() << true << QString()
                             << none;
    QTest::newRow("empty") << QString() << QStringLiteral("啦啦啦") << QString() << true << QString() << none;
}

void TestAssistant::actionTable()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, pose);
    QFETCH(bool, visible);
    QFETCH(QString, balloon);
    QFETCH(int, style);

    // Every row starts from a freshly loaded assistant that has been shown.
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    assistant.action(QStringLiteral("show"));
    QVERIFY(assistant.characterWidget()->isVisible());

    assistant.action(action, text, QPoint(200, 150));
    QCOMPARE(assistant.currentPose(), pose);
    QCOMPARE(assistant.characterWidget()->isVisible(), visible);
    QCOMPARE(assistant.balloonText(), balloon);
    QCOMPARE(int(characterOf(assistant)->balloon()), style);
    // Any row that sets a pose must also leave the character animating.
    if (!pose.isEmpty())
        QVERIFY(characterOf(assistant)->isAnimating());
}

void TestAssistant::unknownActionChangesNothing()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    assistant.action(QStringLiteral("show"));
    assistant.action(QStringLiteral("moveex"), QString(), QPoint(120, 90));
    // QTRY_VERIFY keeps processing events until the walk has finished.
    QTRY_VERIFY(!characterOf(assistant)->isWalking());
    QCOMPARE(characterOf(assistant)->figurePos(), QPoint(120, 90));
    assistant.action(QStringLiteral("sad"));
    assistant.action(QStringLiteral("speak"), QStringLiteral("转出Excel文件失败了。"));

    const QRect geometry = assistant.characterWidget()->geometry();
    // Each of these is close to a real action but is none of them: "gestureleft" is a pose name
    // rather than the action "left", and "pleased" is not "please". None of them may change the
    // pose, the balloon, the geometry or the loaded state.
    for (const QString &unknown : {QStringLiteral("moveto"), QStringLiteral("gestureleft"), QStringLiteral("end now"),
                                   QStringLiteral("pleased")})
        assistant.action(unknown, QStringLiteral("别的话"), QPoint(400, 300));
    QCOMPARE(assistant.currentPose(), QStringLiteral("Sad"));
    QCOMPARE(assistant.balloonText(), QStringLiteral("转出Excel文件失败了。"));
    QVERIFY(assistant.isLoaded());
    QVERIFY(assistant.characterWidget()->isVisible());
    QCOMPARE(assistant.characterWidget()->geometry(), geometry);
    QVERIFY(!characterOf(assistant)->isWalking());
}

void TestAssistant::showAtGreetsAtThePoint()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    // load only builds the character; nothing appears until it is shown.
    QVERIFY(!assistant.characterWidget()->isVisible()); // loading alone shows nothing
    assistant.showAt(QPoint(300, 200));
    QVERIFY(assistant.characterWidget()->isVisible());
    QCOMPARE(characterOf(assistant)->figurePos(), QPoint(300, 200));
    QCOMPARE(assistant.currentPose(), QStringLiteral("wave"));
    QCOMPARE(assistant.balloonText(), kWelcome);
    // The balloon sits above the figure, which keeps its place on the screen.
    const QWidget *widget = assistant.characterWidget();
    // The widget starts above y=200 because the welcome balloon is drawn above the figure. The
    // figure's rectangle at (300, 200) stays inside the widget.
    QVERIFY(widget->geometry().top() < 200);
    QVERIFY(widget->geometry().contains(QRect(QPoint(300, 200), characterOf(assistant)->figureSize())));
}

void TestAssistant::moveexWalksAndStaysOnScreen()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    AssistantCharacter *character = characterOf(assistant);

    // A hidden character does not walk; it is placed at the target at once.
    assistant.action(QStringLiteral("moveex"), QString(), QPoint(50, 60)); // hidden: placed at once
    QCOMPARE(character->figurePos(), QPoint(50, 60));

    assistant.action(QStringLiteral("show"));
    assistant.action(QStringLiteral(" MoveEx "), QString(), QPoint(320, 240));
    // Once shown, moveex starts a walk. figurePos reaches the target only when the walk ends.
    QVERIFY(character->isWalking());
    QTRY_VERIFY(!character->isWalking());
    QCOMPARE(character->figurePos(), QPoint(320, 240));
    QCOMPARE(assistant.characterWidget()->pos(), QPoint(320, 240)); // no balloon: the window is the figure

    // A point beyond the screen's corner leaves the whole figure visible in that corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = character->figureSize();
    assistant.action(QStringLiteral("moveex"), QString(), screen.bottomRight() + QPoint(500, 500));
    // QRect::right() is the last column inside the screen, so right+1−width puts the figure's
    // right edge on that column. For example, a screen spanning x 0…1919 with a figure 100 wide
    // gives x=1820.
    const QPoint corner(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height());
    QTRY_COMPARE(character->figurePos(), corner);
}

void TestAssistant::previewShowsWalksThenSpeaks()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    assistant.action(QStringLiteral("moveex"), QString(), QPoint(40, 40));
    // Starting hidden at (40, 40), preview first shows the character and then walks it to (260,
    // 180).
    assistant.action(QStringLiteral("preview"), QStringLiteral("这里是抢救项目填报。"), QPoint(260, 180));
    QVERIFY(assistant.characterWidget()->isVisible());
    QCOMPARE(assistant.balloonText(), QString()); // speaks only after arriving
    QTRY_COMPARE(assistant.balloonText(), QStringLiteral("这里是抢救项目填报。"));
    QCOMPARE(characterOf(assistant)->figurePos(), QPoint(260, 180));
}

void TestAssistant::stopEndsGestureWalkAndBalloon()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    assistant.showAt(QPoint(50, 50));
    assistant.action(QStringLiteral("moveex"), QString(), QPoint(400, 300));
    AssistantCharacter *character = characterOf(assistant);
    // showAt leaves the wave gesture and the welcome balloon, and moveex adds a walk, so all three
    // are active before Stop.
    QVERIFY(character->isAnimating() && character->isWalking() && !assistant.balloonText().isEmpty());

    assistant.action(QStringLiteral("Stop"));
    QVERIFY(!character->isAnimating());
    QVERIFY(!character->isWalking());
    QCOMPARE(assistant.balloonText(), QString());
    // Stop halts the walk where it is; it does not jump the figure to the target.
    QVERIFY(character->figurePos() != QPoint(400, 300)); // halted on the way
    QVERIFY(assistant.characterWidget()->isVisible());

    // "end" hides and unloads; afterwards every action does nothing.
    QPointer<QWidget> widget = assistant.characterWidget();
    assistant.action(QStringLiteral("end"));
    QVERIFY(!assistant.isLoaded());
    QCOMPARE(assistant.characterWidget(), nullptr);
    // The widget is removed later rather than at once, so the check waits until the deletion has
    // been delivered.
    QTRY_VERIFY(widget.isNull());
    assistant.action(QStringLiteral("show"));
    assistant.action(QStringLiteral("speak"), QStringLiteral("还在吗？"));
    QVERIFY(!assistant.isLoaded());
    QCOMPARE(assistant.balloonText(), QString());
    QVERIFY(!anyWindowVisible());
}

void TestAssistant::silenceWhileHiddenOrWithoutText()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    // speak does nothing while the character is hidden: no balloon appears and the character stays
    // hidden.
    assistant.action(QStringLiteral("speak"), QStringLiteral("看不见我"));
    QCOMPARE(assistant.balloonText(), QString());
    QVERIFY(!assistant.characterWidget()->isVisible());

    assistant.action(QStringLiteral("show"));
    // HelpText gives an empty string for a key that is not in main.ini, so this speak has no text
    // and opens nothing.
    assistant.action(QStringLiteral("speak"), HelpText(QStringLiteral("Help_NotThere")));
    // Text that is only spaces counts as no text.
    assistant.action(QStringLiteral("think"), QStringLiteral("   "));
    QCOMPARE(assistant.balloonText(), QString());

    // A later empty "think" keeps what was said, as in the failure tips of the Excel transfer.
    assistant.action(QStringLiteral("speak"), QStringLiteral("转入失败"));
    assistant.action(QStringLiteral("think"));
    QCOMPARE(assistant.balloonText(), QStringLiteral("转入失败"));

    assistant.action(QStringLiteral("hide"));
    // hide closes the balloon; showing the character again does not bring the balloon back.
    QCOMPARE(assistant.balloonText(), QString());
    assistant.action(QStringLiteral("show"));
    QCOMPARE(assistant.balloonText(), QString()); // hiding closed the balloon
}

void TestAssistant::missingCharacterIsSilent()
{
    QTemporaryDir dir;
    const QString notSvg = dir.filePath(QStringLiteral("notes.svg"));
    QFile file(notSvg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("这不是图画");
    file.close();

    // Four failing paths: a missing file, a file that is not an SVG, a directory and an empty
    // string. For each one, load fails and leaves no widget.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.svg")), notSvg, dir.path(), QString()}) {
        Assistant assistant(nullptr);
        QVERIFY2(!assistant.load(path), qPrintable(path));
        QVERIFY(!assistant.isLoaded());
        QCOMPARE(assistant.characterWidget(), nullptr);
        assistant.showAt(QPoint(10, 10));
        // Registering an assistant that never loaded makes the global actions reach it, and they
        // still show nothing.
        SetActiveAssistant(&assistant);
        AssistantAction(QStringLiteral("show"));
        AssistantAction(QStringLiteral("speak"), QStringLiteral("有人吗？"));
        QCOMPARE(assistant.balloonText(), QString());
        QCOMPARE(assistant.currentPose(), QString());
        QVERIFY(!anyWindowVisible());
    }
    SetActiveAssistant(nullptr);
    AssistantAction(QStringLiteral("wave")); // no assistant at all
}

void TestAssistant::activeAssistantReceivesActions()
{
    auto *assistant = new Assistant(nullptr);
    QVERIFY(assistant->load(characterFile()));
    assistant->action(QStringLiteral("show"));

    // Before registration, AssistantAction does not reach this assistant.
    AssistantAction(QStringLiteral("speak"), QStringLiteral("未登记"));
    QCOMPARE(assistant->balloonText(), QString());

    SetActiveAssistant(assistant);
    // The registered assistant gets the global action, trimmed and without case, with the help
    // text from the test's main.ini.
    AssistantAction(QStringLiteral(" Speak "), HelpText(QStringLiteral("Help_Xmls")));
    QCOMPARE(assistant->balloonText(), QStringLiteral("请填写项目流水号。"));
    AssistantAction(QStringLiteral("congratulate"));
    QCOMPARE(assistant->currentPose(), QStringLiteral("Congratulate"));

    delete assistant; // the registration does not outlive it
    AssistantAction(QStringLiteral("speak"), QStringLiteral("之后"));
    QVERIFY(!anyWindowVisible());
}

void TestAssistant::clicksReachTheOwner()
{
    QWidget host;
    // Created with host as its parent, and the character widget is parented to host as well.
    auto *assistant = new Assistant(&host);
    QVERIFY(assistant->load(characterFile()));
    QCOMPARE(assistant->characterWidget()->parentWidget(), &host);
    assistant->showAt(QPoint(100, 100));
    QSignalSpy doubles(assistant, &Assistant::doubleClicked);
    QSignalSpy rights(assistant, &Assistant::rightClicked);
    QWidget *widget = assistant->characterWidget();
    // The widget holds the balloon above the figure, so the global point is mapped into widget
    // coordinates to land on the figure.
    const QPoint onFigure = widget->mapFromGlobal(QPoint(160, 200));

    QTest::mouseDClick(widget, Qt::LeftButton, {}, onFigure);
    QCOMPARE(doubles.count(), 1);
    QTest::mouseClick(widget, Qt::RightButton, {}, onFigure);
    QCOMPARE(rights.count(), 1);
    // rightClicked carries the click's global position, (160, 200).
    QCOMPARE(rights.at(0).at(0).toPoint(), QPoint(160, 200));

    // Dragging with the left button carries the figure along.
    QTest::mousePress(widget, Qt::LeftButton, {}, onFigure);
    // The move event is built by hand so that it carries the left button as held, and its global
    // position moved by (30, 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(onFigure + QPoint(30, 20)), QPointF(160 + 30, 200 + 20), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, onFigure + QPoint(30, 20));
    // The figure moves by the drag's offset: (100, 100) + (30, 20) = (130, 120).
    QCOMPARE(characterOf(*assistant)->figurePos(), QPoint(130, 120));
}

void TestAssistant::gesturesChangeTheDrawing()
{
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    AssistantCharacter *character = characterOf(assistant);
    // A default AssistantPose is the resting drawing, and it must render the same image each time.
    const QImage rest = character->figureImage(AssistantPose());
    QVERIFY(!rest.isNull());
    QCOMPARE(character->figureImage(AssistantPose()), rest);

    for (const char *name : {"wave", "GestureRight", "GestureLeft", "GestureUp", "GestureDown", "Congratulate",
                             "Searching", "Surprised", "Decline", "Explain", "Sad", "Pleaseed"}) {
        const AssistantAnimation *animation = FindAssistantAnimation(QString::fromLatin1(name));
        QVERIFY2(animation, name);
        const int length = AssistantAnimationLength(*animation);
        QVERIFY2(length > 0, name);
        // The middle of each gesture must differ from rest, and its last moment, at length, must
        // match rest exactly.
        QVERIFY2(character->figureImage(AssistantPoseAt(*animation, length / 2)) != rest, name);
        QVERIFY2(character->figureImage(AssistantPoseAt(*animation, length)) == rest, name); // ends at rest
    }
}

void TestAssistant::helpText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // A present key returns its text, and the key is matched without case.
    QTest::newRow("present") << QStringLiteral("Help_Xmls") << QStringLiteral("请填写项目流水号。");
    QTest::newRow("other case") << QStringLiteral("help_xmls") << QStringLiteral("请填写项目流水号。");
    // A missing key and a key with an empty value both give an empty string.
    QTest::newRow("missing") << QStringLiteral("Help_Qjfs") << QString();
    QTest::newRow("empty value") << QStringLiteral("Help_Empty") << QString();
}

void TestAssistant::helpText()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(HelpText(key), expected);
}

void TestAssistant::shippedHelpKeysAreFilled()
{
    const QString shipped = QStringLiteral(KORVATH_SOURCE_DIR "/data/main.ini");
    // Every listed help key in the shipped main.ini must be other than "none" and at least 8
    // characters long.
    for (const char *key : {"Help_Xmls", "Help_Qjfs", "Help_Focusly", "Help_Focusgznr", "Help_Focusyj",
                            "Help_ExceloutErr", "Help_ExcelinErr"}) {
        const QString text = ReadIni(shipped, QStringLiteral("help"), QString::fromLatin1(key));
        QVERIFY2(text != QLatin1String("none") && text.size() >= 8, key);
    }
    // AgentFile must name the SVG that the tests load from data/agent, and that file must exist.
    QCOMPARE(ReadIni(shipped, QStringLiteral("agent"), QStringLiteral("AgentFile")), QStringLiteral("archivist.svg"));
    QVERIFY(QFile::exists(QStringLiteral(KORVATH_SOURCE_DIR "/data/agent/archivist.svg")));
}

// With KORVATH_ASSISTANT_SAMPLES=<folder>, writes pictures of the character on a window-like background.
void TestAssistant::renderSamples()
{
    const QString folder = qEnvironmentVariable("KORVATH_ASSISTANT_SAMPLES");
    // Without the variable, this slot is skipped, so normal runs write no files.
    if (folder.isEmpty())
        QSKIP("set KORVATH_ASSISTANT_SAMPLES to write sample pictures");
    QDir().mkpath(folder);
    Assistant assistant(nullptr);
    QVERIFY(assistant.load(characterFile()));
    AssistantCharacter *character = characterOf(assistant);
    const auto save = [&](const QString &name) {
        QWidget *widget = assistant.characterWidget();
        // The background is 20 pixels wider and taller than the widget, leaving a 10-pixel margin
        // on every side of the grabbed character.
        QImage image(widget->size() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xdc, 0xe4, 0xee));
        QPainter p(&image);
        p.drawPixmap(10, 10, widget->grab());
        p.end();
        QVERIFY(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    assistant.showAt(QPoint(400, 300));
    // Stops the greeting first, so each picture shows only the balloon that say() sets.
    character->stopAll();
    character->say(kWelcome, AssistantCharacter::Balloon::Speech);
    save(QStringLiteral("speech"));
    character->say(QStringLiteral("项目流水号由系统自动生成，一般不需要修改。"), AssistantCharacter::Balloon::Thought);
    save(QStringLiteral("thought"));

    // The painter is scaled by 2, so 6 figures per row and 2 rows fill 12 figure widths and 4
    // figure heights.
    QImage sheet(character->figureSize().width() * 12, character->figureSize().height() * 4,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xdc, 0xe4, 0xee));
    QPainter p(&sheet);
    p.scale(2, 2);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int i = 0;
    for (const char *name : {"wave", "GestureRight", "GestureLeft", "GestureUp", "GestureDown", "Congratulate",
                             "Searching", "Surprised", "Decline", "Explain", "Sad", "Pleaseed"}) {
        const AssistantAnimation *animation = FindAssistantAnimation(QString::fromLatin1(name));
        const QPoint at((i % 6) * character->figureSize().width(), (i / 6) * character->figureSize().height());
        // Each gesture is drawn at the time of its second frame, which requires every animation to
        // have at least two frames.
        p.drawImage(at, character->figureImage(AssistantPoseAt(*animation, animation->frames.at(1).atMs)));
        ++i;
    }
    p.end();
    QVERIFY(sheet.save(folder + QStringLiteral("/gestures.png")));
}

QTEST_MAIN(TestAssistant)
#include "tst_assistant.moc"
