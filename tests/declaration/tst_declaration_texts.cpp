// Application reasons, the work-content editor and the same-level opinions: first and later saves, the changed
// flag, and windows that only look at another unit's texts.
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/OpinionWindow.h"
#include "declaration/ReasonWindow.h"
#include "declaration/WorkContentEditor.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kv;
using test::WindowDriver;

// Lets OpinionKind be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(kv::OpinionKind)

namespace {

const QString kUnit = QStringLiteral("410102A");
const QString kOffice = QStringLiteral("410100X");

// Joins each row's fields with '|' and the rows with newlines. A statement that fails to open
// gives an empty string, the same as no rows.
QString rows(const QString &statement)
{
    QStringList texts;
    Recordset rs;
    if (OpenRecordset(rs, statement)) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.value(i).toString();
            texts << fields.join(QLatin1Char('|'));
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// Everything the text windows may write.
QString allTexts()
{
    // All four tables are dumped in a fixed order, separated by '#', so one comparison shows that
    // none of them changed.
    return rows(QStringLiteral("select * from tblbz2009 order by bm")) + QLatin1Char('#') +
           rows(QStringLiteral("select * from tblly2009 order by dwbm")) + QLatin1Char('#') +
           rows(QStringLiteral("select * from tbltjdashyj2009 order by dwbm")) + QLatin1Char('#') +
           rows(QStringLiteral("select * from tbltjczshyj2009 order by dwbm"));
}

QString today()
{
    // Same yyyyMMdd form as the sqsj and opinion date columns compared below.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Types into a text box as the user would.
void typeInto(QWidget *window, const QString &name, const QString &text)
{
    // When no child has that name, QVERIFY2 fails the test and returns from this helper only.
    QWidget *box = window->findChild<QWidget *>(name);
    QVERIFY2(box, qPrintable(name));
    box->setFocus();
    // Ctrl+End puts the cursor after any loaded text, so the keys append to it, as " v2" does
    // below.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

} // namespace

class TestDeclarationTexts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentUnitCode = kUnit;
        Session().CurrentYear = QStringLiteral("2009");
        // Cleared so that the first reason save can be shown to set the date.
        Session().ApplicationDate.clear();
    }
    void cleanup() { m_inst.reset(); }

    void firstReasonCreatesBothRowsALaterOneOnlyTheText()
    {
        ScopedScriptedInteraction ui;
        {
            ReasonWindow w;
            QCOMPARE(w.objectName(), QStringLiteral("frm_项目申请理由"));
            WindowDriver d(&w);
            // Saving with no reason text gives exactly one refusal message.
            DRIVE(d, click(QStringLiteral("CMDBC")));
            QCOMPARE(ui->texts(), QStringList{QStringLiteral("请填写项目理由")});
            w.findChild<QPlainTextEdit *>(QStringLiteral("TXTLY"))
                ->setPlainText(QStringLiteral("馆藏民国档案破损严重"));
            DRIVE(d, click(QStringLiteral("CMDBC")));
            QCOMPARE(ui->lastText(), QStringLiteral("保存成功"));
        }
        QCOMPARE(Session().ApplicationDate, today());
        const QString id = rows(QStringLiteral("select gznr from tblly2009"));
        // The generated id is 18 characters long and links tblly2009.gznr to tblbz2009.bm.
        QCOMPARE(id.size(), 18);
        QCOMPARE(rows(QStringLiteral("select dwbm, sqsj from tblly2009")), kUnit + QLatin1Char('|') + today());
        QCOMPARE(rows(QStringLiteral("select bm, dwbm, bz from tblbz2009")),
                 id + QLatin1Char('|') + kUnit + QStringLiteral("|馆藏民国档案破损严重"));

        // A later save keeps the row and its date.
        QVERIFY(test::Exec(QStringLiteral("update tblly2009 set sqsj='20090301'")));
        // The stored date and the session are both moved to a fixed day, so the second save can be
        // shown to keep them.
        Session().ApplicationDate = QStringLiteral("20090301");
        ReasonWindow again;
        QCOMPARE(again.findChild<QPlainTextEdit *>(QStringLiteral("TXTLY"))->toPlainText(),
                 QStringLiteral("馆藏民国档案破损严重"));
        // Loading the stored text does not count as a change.
        QVERIFY(!again.isChanged());
        again.findChild<QPlainTextEdit *>(QStringLiteral("TXTLY"))->setPlainText(QStringLiteral("第二稿"));
        QVERIFY(again.save());
        QCOMPARE(rows(QStringLiteral("select dwbm, gznr, sqsj from tblly2009")),
                 kUnit + QLatin1Char('|') + id + QStringLiteral("|20090301"));
        QCOMPARE(rows(QStringLiteral("select bm, bz from tblbz2009")), id + QStringLiteral("|第二稿"));
        QCOMPARE(Session().ApplicationDate, QStringLiteral("20090301"));
    }

    void closingAsksOnlyAfterARealEdit()
    {
        ScopedScriptedInteraction ui;
        ReasonWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // An untouched window closes without asking anything.
        w.reject();
        QVERIFY(ui->questionsAsked.isEmpty());

        ReasonWindow edited;
        edited.show();
        QVERIFY(QTest::qWaitForWindowActive(&edited));
        // Key presses, unlike setPlainText, are expected to mark the window changed.
        typeInto(&edited, QStringLiteral("TXTLY"), QStringLiteral("abc"));
        QVERIFY(edited.isChanged());
        // The true answer to the save question makes CMDTC save and then close.
        ui->answers.enqueue(true);
        WindowDriver d(&edited);
        DRIVE(d, click(QStringLiteral("CMDTC")));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("是否保存?")});
        QCOMPARE(rows(QStringLiteral("select bz from tblbz2009")), QStringLiteral("abc"));
        QVERIFY(!edited.isVisible());
    }

    void anOfficeViewingAUnitsTextsChangesNothing()
    {
        // Ids 1 to 3 hold the reason and the two opinions, and the rows below link them to the
        // unit.
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values "
                                          "(1,'410102A','理由'),(2,'410102A','档案意见'),(3,'410102A','财政意见')")));
        QVERIFY(test::Exec(QStringLiteral("insert into tblly2009(dwbm,gznr,sqsj) values('410102A',1,'20090102')")));
        QVERIFY(test::Exec(QStringLiteral("insert into tbltjdashyj2009 values('410102A',2,'李明','20090103')")));
        QVERIFY(test::Exec(QStringLiteral("insert into tbltjczshyj2009 values('410102A',3,'张华','20090104')")));
        const QString before = allTexts();
        // With the session on the office, kUnit's texts belong to another unit.
        Session().CurrentUnitCode = kOffice;
        ScopedScriptedInteraction ui;

        ReasonWindow reason;
        reason.setDWBM(kUnit);
        reason.show();
        auto *box = reason.findChild<QPlainTextEdit *>(QStringLiteral("TXTLY"));
        QCOMPARE(box->toPlainText(), QStringLiteral("理由"));
        QVERIFY(box->isReadOnly());
        // Typing into the read-only box is expected to change nothing, and CMDBC stays disabled.
        typeInto(&reason, QStringLiteral("TXTLY"), QStringLiteral("x"));
        bool enabled = true;
        WindowDriver d(&reason);
        DRIVE(d, isEnabled(QStringLiteral("CMDBC"), &enabled));
        QVERIFY(!enabled);
        reason.reject();

        for (OpinionKind kind : {OpinionKind::Archive, OpinionKind::Finance}) {
            OpinionWindow opinion(kind);
            opinion.setDWBM(kUnit);
            opinion.show();
            QVERIFY(opinion.isReadOnly());
            QCOMPARE(opinion.findChild<QLineEdit *>(QStringLiteral("TXTFZR"))->text(),
                     kind == OpinionKind::Archive ? QStringLiteral("李明") : QStringLiteral("张华"));
            typeInto(&opinion, QStringLiteral("TXTYJ"), QStringLiteral("x"));
            opinion.reject();
        }
        // None of the closings asks to save, and all four tables match the dump taken before.
        QVERIFY(ui->questionsAsked.isEmpty());
        QCOMPARE(allTexts(), before);
    }

    void opinionsFirstDatedThenReplaced_data()
    {
        QTest::addColumn<OpinionKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("archive") << OpinionKind::Archive << "tbltjdashyj2009";
        QTest::newRow("finance") << OpinionKind::Finance << "tbltjczshyj2009";
    }
    void opinionsFirstDatedThenReplaced()
    {
        QFETCH(OpinionKind, kind);
        QFETCH(QString, table);
        ScopedScriptedInteraction ui;
        OpinionWindow w(kind);
        WindowDriver d(&w);
        // The person in charge is checked first.
        DRIVE(d, fill(QStringLiteral("TXTFZR"), QStringLiteral(" ")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        DRIVE(d, fill(QStringLiteral("TXTFZR"), QStringLiteral("李明")));
        w.findChild<QPlainTextEdit *>(QStringLiteral("TXTYJ"))->setPlainText(QStringLiteral(" "));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // Both refusals come in that order, and no opinion row is written.
        QCOMPARE(ui->texts(), (QStringList{QStringLiteral("请填写负责人"), QStringLiteral("请填写审核意见")}));
        QCOMPARE(rows(QStringLiteral("select count(*) from ") + table), QStringLiteral("0"));

        w.findChild<QPlainTextEdit *>(QStringLiteral("TXTYJ"))->setPlainText(QStringLiteral("同意上报"));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->lastText(), QStringLiteral("保存成功"));
        const QString first = rows(QStringLiteral("select * from ") + table);
        // Section 1 is the second field of the row, the id of the opinion's text.
        const QString id = first.section(QLatin1Char('|'), 1, 1);
        QCOMPARE(first, QStringLiteral("%1|%2|李明|%3").arg(kUnit, id, today()));
        // The table's own date column is moved to a fixed day, so the replacement can be shown to
        // keep it.
        QVERIFY(test::Exec(QStringLiteral("update %1 set %2='20090105'").arg(table, OpinionTableOf(kind).dateColumn)));

        DRIVE(d, fill(QStringLiteral("TXTFZR"), QStringLiteral("王强")));
        w.findChild<QPlainTextEdit *>(QStringLiteral("TXTYJ"))->setPlainText(QStringLiteral("同意，建议加快进度"));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // The second save keeps the row, its id and its date, and replaces only the person and the
        // text.
        QCOMPARE(rows(QStringLiteral("select * from ") + table), QStringLiteral("%1|%2|王强|20090105").arg(kUnit, id));
        QCOMPARE(rows(QStringLiteral("select bm, dwbm, bz from tblbz2009")),
                 QStringLiteral("%1|%2|同意，建议加快进度").arg(id, kUnit));
    }

    void editorHandsTheTextBack()
    {
        ScopedScriptedInteraction ui;
        // Closing the editor of a new project's text keeps the edit.
        WorkContentEditor edited;
        QVERIFY(QMetaObject::invokeMethod(&edited, "setGZNR", Q_ARG(QString, QStringLiteral("原内容"))));
        edited.show();
        QVERIFY(QTest::qWaitForWindowActive(&edited));
        // Without an identifier the button shows a different caption from the one shown once setBM
        // is called below.
        QCOMPARE(edited.findChild<QPushButton *>(QStringLiteral("CMDBC"))->text(), QStringLiteral("确认"));
        typeInto(&edited, QStringLiteral("TXTGZNR"), QStringLiteral(" v2"));
        // Closing after an edit is expected to end Accepted, so the caller keeps the edited text.
        edited.reject();
        QCOMPARE(edited.result(), int(QDialog::Accepted));
        QString text;
        QVERIFY(QMetaObject::invokeMethod(&edited, "getGZNR", Q_RETURN_ARG(QString, text)));
        QCOMPARE(text, QStringLiteral("原内容 v2"));

        // Looking without typing, or typing into a read-only editor, gives nothing back to keep.
        for (bool readOnly : {false, true}) {
            WorkContentEditor viewed;
            viewed.setGZNR(QStringLiteral("原内容"));
            QVERIFY(QMetaObject::invokeMethod(&viewed, "setReadOnly", Q_ARG(bool, readOnly)));
            viewed.show();
            QVERIFY(QTest::qWaitForWindowActive(&viewed));
            if (readOnly)
                typeInto(&viewed, QStringLiteral("TXTGZNR"), QStringLiteral("x"));
            // CMDBC is enabled only when the editor is not read-only.
            QCOMPARE(viewed.findChild<QPushButton *>(QStringLiteral("CMDBC"))->isEnabled(), !readOnly);
            viewed.reject();
            // Without a kept edit, closing ends Rejected and getGZNR still returns the text that
            // was set.
            QCOMPARE(viewed.result(), int(QDialog::Rejected));
            QCOMPARE(viewed.getGZNR(), QStringLiteral("原内容"));
        }
        // None of these cases raises a message.
        QVERIFY(ui->messages.isEmpty());
    }

    void editorWithAnIdentifierSavesUnderTheWindowsUnit()
    {
        // Two units share bm 7, so the save must touch only the window's unit.
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(7,'410102A','工作内容'),"
                                          "(7,'410102B','别的单位')")));
        Session().CurrentUnitCode = kOffice;
        ScopedScriptedInteraction ui;
        WorkContentEditor editor;
        editor.setDWBM(kUnit);
        // Setting bm loads that unit's text and changes the button caption.
        editor.setBM(QStringLiteral("7"));
        QCOMPARE(editor.findChild<QPushButton *>(QStringLiteral("CMDBC"))->text(), QStringLiteral("保存"));
        auto *box = editor.findChild<QPlainTextEdit *>(QStringLiteral("TXTGZNR"));
        QCOMPARE(box->toPlainText(), QStringLiteral("工作内容"));
        box->setPlainText(QStringLiteral("修订的工作内容"));
        WindowDriver d(&editor);
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(editor.getGZNR(), QStringLiteral("修订的工作内容"));
        // Only the row of the window's unit changes.
        QCOMPARE(rows(QStringLiteral("select dwbm, bz from tblbz2009 order by dwbm")),
                 QStringLiteral("410102A|修订的工作内容\n410102B|别的单位"));
    }

private:
    // Created in init and dropped in cleanup for every test function.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestDeclarationTexts)
#include "tst_declaration_texts.moc"
