/*
 * An entry form for experts built on EntryWindowBase. expertFields describes six required fields,
 * with the group as a whole number, and the RecordStore also writes zjbm, dwbm, xzfzr and mm,
 * which completeRecord fills in instead of taking them from fields. The password box and the
 * leader checkbox are handled by hand in showRecord and clearFields. The tree lists tblzj keyed by
 * zjbm, and deletes go through DeleteExpert so that the expert's permission row is removed as
 * well. An extra check refuses a user name that another expert already uses.
 */
#include "review/ExpertWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Session.h"
#include "review/ExpertStore.h"

#include "ui_ExpertWindow.h"

#include <QTreeWidgetItem>

namespace kv {

namespace {

// Builds a required text field whose only message is the one given for an empty value.
Field required(const char *column, const char *control, const QString &caption, const QString &emptyMessage)
{
    Field field;
    field.column = QString::fromLatin1(column);
    field.control = QString::fromLatin1(control);
    field.caption = caption;
    field.required = true;
    field.messages.empty = emptyMessage;
    return field;
}

} // namespace

FieldTable ExpertWindow::expertFields()
{
    Field group = required("zb", "TXTZB", QStringLiteral("组别"), QStringLiteral("组别不许空"));
    // All three numeric failures show the same text asking for a number.
    group.kind = FieldKind::Integer;
    group.messages.notNumber = QStringLiteral("组别请填写数字");
    group.messages.notWhole = QStringLiteral("组别请填写数字");
    group.messages.outOfRange = QStringLiteral("组别请填写数字");
    return {
        required("xm", "TXTXM", QStringLiteral("姓名"), QStringLiteral("姓名不许空")),
        required("lxdh", "TXTLXDH", QStringLiteral("联系电话"), QStringLiteral("联系电话不许空")),
        required("zwjb", "TXTZWJB", QStringLiteral("职务级别"), QStringLiteral("职务级别不许空")),
        required("gzdw", "TXTGZDW", QStringLiteral("工作单位"), QStringLiteral("工作单位不许空")),
        required("yhm", "TXTYHM", QStringLiteral("用户名"), QStringLiteral("用户名不许空")),
        group,
    };
}

ExpertWindow::ExpertWindow(QWidget *parent) : EntryWindowBase(parent), m_ui(std::make_unique<Ui::ExpertWindow>())
{
    m_ui->setupUi(this);
    const FieldTable fields = expertFields();
    Texts texts;
    texts.root = QStringLiteral("专家");
    texts.deleteQuestion = QStringLiteral("确认要删除该专家？");
    texts.deleted = QStringLiteral("删除专家成功");
    texts.deleteFailed = QStringLiteral("删除专家失败");
    texts.addFocus = QStringLiteral("xm");
    texts.modifyFocus = QStringLiteral("xm");
    followFields(m_ui->TXTMM);
    followFields(m_ui->chkFZR);
    setUpEntry(fields,
               RecordStore::forFields(
                   Db::Main, QStringLiteral("tblzj"), {QStringLiteral("zjbm")}, fields,
                   {QStringLiteral("zjbm"), QStringLiteral("dwbm"), QStringLiteral("xzfzr"), QStringLiteral("mm")}),
               texts);
    validator().addCheck(
        QStringLiteral("yhm"),
        [this](const FieldTexts &texts) {
            // Another expert's user name is refused on a change as on an addition; the expert's own is kept.
            const QString own = AddMode() || !loadedKey() ? QString() : loadedKey()->value(0).toString();
            return ExpertUserNameTaken(texts.text(QStringLiteral("yhm")), own)
                       ? QStringLiteral("该用户名已被使用，请更换一个")
                       : QString();
        },
        QStringLiteral("zb"));
}

ExpertWindow::~ExpertWindow() = default;

void ExpertWindow::fillTree(QTreeWidgetItem *root)
{
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select zjbm, xm from tblzj order by zjbm")))
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant code = rs.value(QStringLiteral("zjbm"));
        addRecordNode(root, rs.text(QStringLiteral("zjbm")) + QStringLiteral(" - ") + rs.text(QStringLiteral("xm")),
                      RecordKey({code}));
    }
}

void ExpertWindow::completeRecord(Record &record) const
{
    // On every save, the unit is set to the session's current unit, whatever was stored before.
    record.set(QStringLiteral("dwbm"), Session().CurrentUnitCode);
    record.set(QStringLiteral("xzfzr"), m_ui->chkFZR->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    const QString password = m_ui->TXTMM->text();
    // An empty field on a change keeps the stored hash; a new expert always gets one.
    if (AddMode() || !password.isEmpty())
        record.set(QStringLiteral("mm"), HashPassword(password));
    if (!AddMode() && loadedKey())
        record.set(QStringLiteral("zjbm"), loadedKey()->value(0));
}

bool ExpertWindow::deleteRecord(const RecordKey &key, QString *error)
{
    return DeleteExpert(key.value(0).toString(), error);
}

void ExpertWindow::showRecord(const Record &record)
{
    EntryWindowBase::showRecord(record);
    // The stored hash is never shown; the box stays empty unless a new password is typed.
    m_ui->TXTMM->clear();
    // Only the exact text "1", after trimming, checks the box; any other value leaves it
    // unchecked.
    m_ui->chkFZR->setChecked(record.value(QStringLiteral("xzfzr")).toString().trimmed() == QLatin1String("1"));
}

void ExpertWindow::clearFields()
{
    EntryWindowBase::clearFields();
    m_ui->TXTMM->clear();
    m_ui->chkFZR->setChecked(false);
}

} // namespace kv
