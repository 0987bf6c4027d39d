// What a user clicks in the transfer windows before any package moves: drives and folders of the collection
// window, the browse button of the upload window and a target folder that cannot be written.
#include "ExchangeFixture.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "exchange/CollectionWindow.h"
#include "exchange/SurveyUploadWindow.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListWidget>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace kv;
using namespace kv::test;

namespace {

void login(const QString &unit, const QString &name)
{
    Session().CurrentUnitCode = unit;
    Session().CurrentUnitName = name;
    Session().CurrentYear = QStringLiteral("2009");
    Session().SBFlag = false;
}

bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList listed(QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Clicks `folder` in the folder tree with the mouse, once the tree has read the folders on its way.
bool clickFolder(QTreeView *tree, const QString &folder)
{
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    if (!model)
        return false;
    const QModelIndex index = model->index(folder);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree->expand(up);
    tree->scrollTo(index);
    if (!QTest::qWaitFor([&] { return tree->visualRect(index).isValid(); }, 10000))
        return false;
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    return true;
}

} // namespace

class TestTransferWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_inst.reset(new TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(InsertHierarchy());
    }
    void cleanup() { m_inst.reset(); }

    // Choosing a folder in the tree lists its packages (either case of the extension, nothing else); choosing a
    // drive shows its top folder.
    void collectionFolderTreeAndDrives()
    {
        QTemporaryDir dir;
        const QString packages = dir.filePath(QStringLiteral("packages"));
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(packages + QStringLiteral("/sub")) && QDir().mkpath(empty));
        for (const char *name : {"b.ws", "A.WS", "c.wz", "d.ws.txt"})
            QVERIFY(writeFile(packages + QLatin1Char('/') + QLatin1String(name)));
        QVERIFY(writeFile(packages + QStringLiteral("/sub/e.ws")));
        ScopedScriptedInteraction ui;
        login(City, QStringLiteral("郑州市档案局"));
        CollectionWindow win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        WindowDriver d(&win);
        QTreeView *tree = nullptr;
        QListWidget *files = nullptr;
        QComboBox *drives = nullptr;
        DRIVE(d, find(QStringLiteral("Dir1"), &tree));
        DRIVE(d, find(QStringLiteral("File1"), &files));
        DRIVE(d, find(QStringLiteral("Drive1"), &drives));

        const QList<std::pair<QString, QStringList>> folders = {
            {packages, {QStringLiteral("A.WS"), QStringLiteral("b.ws")}},
            {empty, {}},
            {packages + QStringLiteral("/sub"), {QStringLiteral("e.ws")}},
        };
        for (const auto &[folder, expected] : folders) {
            QVERIFY2(clickFolder(tree, folder), qPrintable(folder));
            QCOMPARE(win.folder(), folder);
            QCOMPARE(listed(files), expected);
        }
        files->selectAll();
        QCOMPARE(win.selectedFiles(), QStringList{packages + QStringLiteral("/sub/e.ws")});

        // The drive list holds the mounted volumes; picking the one of the folder shows its top folder.
        const QString root = QStorageInfo(dir.path()).rootPath();
        const int drive = drives->findText(root);
        QVERIFY2(drive >= 0, qPrintable(root));
        drives->showPopup();
        QAbstractItemView *popup = drives->view();
        QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
        const QModelIndex item = popup->model()->index(drive, 0);
        popup->scrollTo(item);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, popup->visualRect(item).center());
        QTRY_COMPARE(win.folder(), QDir(root).absolutePath());
        auto *model = qobject_cast<QFileSystemModel *>(tree->model());
        QVERIFY(model);
        QCOMPARE(model->filePath(tree->currentIndex()), QDir(root).absolutePath());
        for (const QString &name : listed(files))
            QVERIFY2(name.endsWith(QStringLiteral(".ws"), Qt::CaseInsensitive), qPrintable(name));
        QVERIFY(ui->messages.isEmpty());
    }

    // 浏览 puts the chosen file (with the separators cleaned) into the path, and the package goes there;
    // cancelling the file dialog keeps the path.
    void uploadBrowseSetsThePath_data()
    {
        QTest::addColumn<QString>("chosen"); // relative to a temporary folder; "" cancels
        QTest::addColumn<QString>("written");
        QTest::newRow("file chosen") << "new//folder\\选择.wz"
                                     << "new/folder/选择.wz";
        QTest::newRow("dialog cancelled") << QString() << "start.wz";
    }
    void uploadBrowseSetsThePath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QVERIFY(InsertSurveyItem(CountyUnitA, 1, QStringLiteral("甲")));
        QTemporaryDir dir;
        ScopedScriptedInteraction ui;
        if (!chosen.isEmpty())
            ui->fileNames.enqueue(dir.path() + QLatin1Char('/') + chosen);
        login(CountyUnitA, QStringLiteral("中原区档案馆"));
        SurveyUploadWindow win;
        win.setFilePath(dir.filePath(QStringLiteral("start.wz")));
        WindowDriver d(&win);
        DRIVE(d, click(QStringLiteral("cmdBrows")));
        QCOMPARE(win.filePath(), dir.filePath(written));
        DRIVE(d, click(QStringLiteral("cmdOk")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报完成")});
        QVERIFY(QFileInfo(dir.filePath(written)).size() > 0);
    }

    // A folder that cannot be written (a system folder, or a file standing where the folder should be) is
    // refused before anything is written.
    void uploadRefusesAWriteProtectedFolder_data()
    {
        QTest::addColumn<QString>("target"); // "@" stands for a temporary folder
        QTest::newRow("system folder") << "/proc/korvath.wz";
        QTest::newRow("file in the folder's place") << "@/blocker/korvath.wz";
    }
    void uploadRefusesAWriteProtectedFolder()
    {
        QFETCH(QString, target);
        QVERIFY(InsertSurveyItem(CountyUnitA, 1, QStringLiteral("甲")));
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(blocker, "keep"));
        target.replace(QLatin1Char('@'), dir.path());
        ScopedScriptedInteraction ui;
        login(CountyUnitA, QStringLiteral("中原区档案馆"));
        SurveyUploadWindow win;
        win.setFilePath(target);
        WindowDriver d(&win);
        DRIVE(d, click(QStringLiteral("cmdOk")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("磁盘写保护")});
        QCOMPARE(ui->messages.first().kind, MessageKind::Critical);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(win.statusText() != QStringLiteral("完成"));
        QFile kept(blocker);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("blocker")});
    }

private:
    std::unique_ptr<TestInstallation> m_inst;
};

QTEST_MAIN(TestTransferWindows)
#include "tst_transfer_windows.moc"
