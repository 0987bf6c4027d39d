// Key filters of entry fields: typed characters, input-method commits, pastes and the navigation keys.
#include "widgets/KeyFilters.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

using namespace kv;

namespace {
// Types each character as one key stroke; QTest::keyClicks takes ASCII only.
void typeText(QWidget *w, const QString &text)
{
    // ASCII characters are sent with their upper-case key code, which for letters and digits
    // matches the Qt::Key value. Others, such as 档, go as Key_unknown with only the text, so a
    // filter has to judge by the event's text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                            QString(ch), Qt::NoModifier);
}

// Sends a commit as an input method would, going through whatever filter the edit carries.
void commitText(QLineEdit *edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}
} // namespace

class KeyFiltersTest : public QObject
{
    Q_OBJECT
private slots:
    void numericFilter_data();
    void numericFilter();
    void patternFilter_data();
    void patternFilter();
    void committedAndPastedText_data();
    void committedAndPastedText();
    void storedValueStaysEditable();
    void fieldNavigation();
};

// Rows give the filter mode, the starting text, the keys typed one by one, and the text expected
// afterwards.
void KeyFiltersTest::numericFilter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // In int mode the letter and the point are dropped, so "12a.3" becomes "123".
    QTest::newRow("int digits") << "int"
                                << ""
                                << "12a.3"
                                << "123";
    QTest::newRow("int discards minus and plus") << "int"
                                                 << ""
                                                 << "-+5"
                                                 << "5";
    // In dbl mode the second point is refused, so "1.2.5" becomes "1.25".
    QTest::newRow("dbl one point") << "dbl"
                                   << ""
                                   << "1.2.5"
                                   << "1.25";
    QTest::newRow("dbl letters") << "dbl"
                                 << ""
                                 << "x7"
                                 << "7";
}

void KeyFiltersTest::numericFilter()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QLineEdit edit(text);
    InstallNumericFilter(&edit, mode);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), result);
}

// The classes string picks the allowed characters. "i" keeps digits and parentheses but drops the
// hyphen, "a" also allows letters, the apostrophe, the hyphen, the point and Chinese characters,
// and "b" drops the apostrophe.
void KeyFiltersTest::patternFilter_data()
{
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("digits only") << "i"
                                 << "a1-2(3)"
                                 << "12(3)";
    QTest::newRow("mode a keeps apostrophe") << "a"
                                             << "ab'c-1.档"
                                             << "ab'c-1.档";
    QTest::newRow("mode b drops apostrophe") << "b"
                                             << "ab'c"
                                             << "abc";
}

void KeyFiltersTest::patternFilter()
{
    QFETCH(QString, classes);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QLineEdit edit;
    InstallPatternFilter(&edit, classes);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), result);
}

void KeyFiltersTest::fieldNavigation()
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *third = new QLineEdit(&window);
    // Places the edits at y 0, 30 and 60 and installs navigation on each.
    second->move(0, 30);
    third->move(0, 60);
    InstallFieldNavigation(first);
    InstallFieldNavigation(second, "N");
    InstallFieldNavigation(third);
    window.show();
    // The window is exposed and activated first so that hasFocus reports real focus changes.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Up); // flag "N": Up stays
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Down);
    QVERIFY(third->hasFocus());
    QTest::keyClick(third, Qt::Key_Up);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Comma, Qt::KeypadModifier); // the keypad separator moves like Enter
    QVERIFY(third->hasFocus());
    QTest::keyClick(third, Qt::Key_Comma); // the main keyboard's comma does not
    QVERIFY(third->hasFocus());
}

// Unlike typing, a committed or pasted string is taken or refused whole. "1a2" committed leaves
// the edit empty, where typing it would leave "12".
void KeyFiltersTest::committedAndPastedText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("input method: letters refused") << "dbl" << false << "1a2"
                                                   << "";
    QTest::newRow("input method: digits pass") << "dbl" << false << "12.5"
                                               << "12.5";
    // Full-width digits are refused even though Unicode counts them as digits.
    QTest::newRow("input method: full-width digits refused") << "int" << false << "１２"
                                                             << "";
    QTest::newRow("paste: second point refused") << "dbl" << true << "1.2.3"
                                                 << "";
    QTest::newRow("paste: minus refused") << "int" << true << "-5"
                                          << "";
    QTest::newRow("paste: number passes") << "int" << true << "305"
                                          << "305";
}

void KeyFiltersTest::committedAndPastedText()
{
    QFETCH(QString, mode);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QLineEdit edit;
    InstallNumericFilter(&edit, mode);
    if (paste) {
        // Sets the system clipboard, then pastes through the edit so the paste passes the filter.
        QApplication::clipboard()->setText(text);
        edit.paste();
    } else {
        commitText(&edit, text);
    }
    QCOMPARE(edit.text(), result);
}

void KeyFiltersTest::storedValueStaysEditable()
{
    // A stored value the filter would refuse (a negative amount) can still be edited; nothing refused is added.
    QLineEdit edit;
    InstallNumericFilter(&edit, "dbl");
    edit.setText("-3");
    // Moves the cursor to the end without selecting, so typing appends: '5' is taken and 'x' is
    // dropped, giving "-35".
    edit.end(false);
    typeText(&edit, "5x");
    QCOMPARE(edit.text(), QString("-35"));
}

QTEST_MAIN(KeyFiltersTest)
#include "tst_keyfilters.moc"
