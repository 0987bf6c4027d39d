// The program's own dialogs behind the interaction seam: the colour dialog's conversion between the settings'
// 0x00BBGGRR integers and the colours the user sees.
#include "widgets/QtInteraction.h"
#include "widgets/ScreenFitting.h"
#include "widgets/Translations.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

// Answers the colour dialog once it is open: records what it shows, then picks `pick` (or cancels).
void answerColourDialog(QColor *shown, QString *title, const QColor &pick)
{
    QTimer::singleShot(0, [shown, title, pick] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerColourDialog(shown, title, pick);
            return;
        }
        *shown = dialog->currentColor();
        *title = dialog->windowTitle();
        if (!pick.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(pick);
        dialog->accept();
    });
}

} // namespace

class TestQtInteraction : public QObject
{
    Q_OBJECT
private slots:
    void colourDialogConvertsBothWays_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<QColor>("pick");
        QTest::addColumn<int>("result");
        // Blue × 65536 + green × 256 + red: 0x00CCEEFF is red FF, green EE, blue CC.
        QTest::newRow("pale yellow") << 0x00CCEEFF << QColor(0xFF, 0xEE, 0xCC) << QColor(0x11, 0x22, 0x33)
                                     << 0x00332211;
        QTest::newRow("pure red") << 0x000000FF << QColor(255, 0, 0) << QColor(0, 0, 255) << 0x00FF0000;
        QTest::newRow("white to black") << 0x00FFFFFF << QColor(255, 255, 255) << QColor(0, 0, 0) << 0;
        QTest::newRow("cancelled") << 0x00F7E8C8 << QColor(0xC8, 0xE8, 0xF7) << QColor() << -1;
    }
    void colourDialogConvertsBothWays()
    {
        QFETCH(int, initial);
        QFETCH(QColor, shown);
        QFETCH(QColor, pick);
        QFETCH(int, result);
        QtInteraction interaction;
        QColor seen;
        QString title;
        answerColourDialog(&seen, &title, pick);
        QCOMPARE(interaction.chooseColour(initial), result);
        QCOMPARE(seen.rgb(), shown.rgb());
        QCOMPARE(title, QStringLiteral("选择颜色"));
    }

    // A window wider and taller than the screen, or placed off it, is fitted onto the screen when shown.
    void windowsFitTheScreen()
    {
        InstallScreenFitting();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog big;
        big.resize(area.width() + 400, area.height() + 300);
        big.move(area.right() + 500, area.bottom() + 500);
        big.show();
        QVERIFY(big.width() <= area.width());
        QVERIFY(big.height() <= area.height());
        QVERIFY(area.intersects(big.frameGeometry()));
        QVERIFY(area.contains(big.frameGeometry().topLeft()));
        QDialog small;
        small.resize(300, 200);
        small.show();
        QCOMPARE(small.size(), QSize(300, 200));
    }

    // Qt's own dialogs speak Chinese: the buttons of a file dialog and a message box.
    void qtDialogsInChinese()
    {
        QVERIFY(InstallChineseTranslations());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("打开(&O)"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestQtInteraction)
#include "tst_qtinteraction.moc"
