/*
 * Gives the main window an optional assistant figure: Assistant owns at most one
 * AssistantCharacter and turns named actions into its gestures, walks and balloons. A file-level
 * guarded pointer holds the active assistant, so AssistantAction from any window reaches it and
 * does nothing once it is gone or unloaded. Texts come from main.ini, where the reader's "none"
 * counts as silence.
 */
#include "session/Assistant.h"

#include "core/Settings.h"
#include "session/AssistantCharacter.h"

#include <QHash>
#include <QWidget>

#include <utility>

namespace kv {

namespace {

// QPointer, so a destroyed assistant reads as null instead of dangling.
QPointer<Assistant> g_activeAssistant;

// Actions that play one gesture of the character, and the gesture they ask for.
const QHash<QString, QString> &gestureOfAction()
{
    // Keys are lower case because action() lowercases the name before the lookup; the values are
    // passed to play() exactly as spelled.
    static const QHash<QString, QString> gestures = {
        {QStringLiteral("congratulate"), QStringLiteral("Congratulate")},
        {QStringLiteral("left"), QStringLiteral("GestureLeft")},
        {QStringLiteral("right"), QStringLiteral("GestureRight")},
        {QStringLiteral("down"), QStringLiteral("GestureDown")},
        {QStringLiteral("up"), QStringLiteral("GestureUp")},
        {QStringLiteral("wave"), QStringLiteral("wave")},
        {QStringLiteral("search"), QStringLiteral("Searching")},
        {QStringLiteral("surprise"), QStringLiteral("Surprised")},
        {QStringLiteral("decline"), QStringLiteral("Decline")},
        {QStringLiteral("explain"), QStringLiteral("Explain")},
        {QStringLiteral("sad"), QStringLiteral("Sad")},
        {QStringLiteral("please"), QStringLiteral("Pleaseed")},
    };
    return gestures;
}

// A main.ini value; the reader's "none" for a missing key means nothing to say.
QString iniText(const QString &section, const QString &key)
{
    const QString value = ReadMainIni(section, key);
    return value == QLatin1String("none") ? QString() : value;
}

} // namespace

// Parented to the host, so it is destroyed together with the main window.
Assistant::Assistant(QWidget *host) : QObject(host), m_host(host) {}

Assistant::~Assistant()
{
    unload();
}

bool Assistant::load(const QString &characterFile)
{
    // A second load replaces the character already shown.
    unload();
    m_character = AssistantCharacter::create(characterFile, m_host);
    if (!m_character)
        return false;
    connect(m_character, &AssistantCharacter::doubleClicked, this, &Assistant::doubleClicked);
    connect(m_character, &AssistantCharacter::rightClicked, this, &Assistant::rightClicked);
    return true;
}

bool Assistant::isLoaded() const
{
    return !m_character.isNull();
}

void Assistant::showAt(const QPoint &globalPos)
{
    if (!m_character)
        return;
    // Placed before it is shown, so the figure appears directly at its clamped place; an empty
    // welcome text is ignored by say.
    m_character->placeFigureAt(globalPos);
    show();
    m_character->play(QStringLiteral("wave"));
    m_character->say(iniText(QStringLiteral("agent"), QStringLiteral("AgentWelcome")),
                     AssistantCharacter::Balloon::Speech);
}

void Assistant::show()
{
    // Callers check m_character before calling this.
    m_character->show(); // as a tool window of the host it stays above the host
}

void Assistant::preview(const QString &text, const QPoint &globalPos)
{
    show();
    // Guarded copy: the walk can end after the character has been unloaded, and the callback must
    // then not speak.
    QPointer<AssistantCharacter> character = m_character;
    m_character->walkTo(globalPos, [character, text] {
        if (character && character->isVisible())
            character->say(text, AssistantCharacter::Balloon::Speech);
    });
}

void Assistant::action(const QString &action, const QString &text, const QPoint &globalPos)
{
    if (!m_character)
        return;
    const QString name = action.trimmed().toLower();
    // Emitted for every name, including names that match no branch below.
    emit acted(name);
    // The gesture table is tried first; speak and think show a balloon only while the figure is
    // visible.
    const QString gesture = gestureOfAction().value(name);
    if (!gesture.isEmpty())
        m_character->play(gesture);
    else if (name == QLatin1String("moveex"))
        m_character->walkTo(globalPos);
    else if (name == QLatin1String("speak") && m_character->isVisible())
        m_character->say(text, AssistantCharacter::Balloon::Speech);
    else if (name == QLatin1String("think") && m_character->isVisible())
        m_character->say(text, AssistantCharacter::Balloon::Thought);
    else if (name == QLatin1String("stop"))
        m_character->stopAll();
    else if (name == QLatin1String("preview"))
        preview(text, globalPos);
    else if (name == QLatin1String("show"))
        show();
    else if (name == QLatin1String("hide"))
        m_character->hide();
    else if (name == QLatin1String("end"))
        unload();
}

void Assistant::unload()
{
    if (!m_character)
        return;
    // Deleted later: "end" may come from a handler of the character's own click.
    AssistantCharacter *character = std::exchange(m_character, nullptr);
    // m_character is already null, so isLoaded is false at once; dropping the forwarded signals
    // stops a character awaiting deletion from reporting clicks.
    character->disconnect(this);
    character->hide();
    character->deleteLater();
}

QWidget *Assistant::characterWidget() const
{
    return m_character.data();
}

QString Assistant::currentPose() const
{
    return m_character ? m_character->currentPose() : QString();
}

QString Assistant::balloonText() const
{
    return m_character && m_character->isVisible() ? m_character->balloonText() : QString();
}

void SetActiveAssistant(Assistant *assistant)
{
    g_activeAssistant = assistant;
}

void AssistantAction(const QString &action, const QString &text, const QPoint &globalPos)
{
    // Needs an assistant that is both registered and loaded.
    if (g_activeAssistant && g_activeAssistant->isLoaded())
        g_activeAssistant->action(action, text, globalPos);
}

QString HelpText(const QString &key)
{
    return iniText(QStringLiteral("help"), key);
}

} // namespace kv
