/*
 * Entry window for tbldw rows built on EntryWindowBase. fillTree lists the units as their
 * hierarchy; the base loads, shows, validates and writes the record picked in the tree, and the
 * overrides here add the unit-specific parts. UnitRules supplies the field table and the checks,
 * and completeRecord fills the kind, division and default columns before a write. writeRecord and
 * showAddedUnit together reselect a newly added unit once the save click has finished. The
 * session's UnlockFlag decides whether code, division, kind and upper unit may change, and whether
 * the CMDZJ and CMDSC buttons are shown.
 */
#include "units/UnitRegistryWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Recordset.h"
#include "core/Session.h"
#include "units/DivisionPicker.h"
#include "units/UnitPicker.h"
#include "units/UnitRules.h"
#include "widgets/FieldStates.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_UnitRegistryWindow.h"

#include <QApplication>
#include <QBrush>
#include <QHash>
#include <QTreeWidget>

namespace kv {

namespace {

const QString kCode = QStringLiteral("dwbm");
const QString kName = QStringLiteral("dwmc");
const QString kKind = QStringLiteral("dwlx");
const QString kDivision = QStringLiteral("xzqhbm");
const QString kUpper = QStringLiteral("sjdwbm");

QStringList storeColumns()
{
    // These columns are written in addition to the field table's own; completeRecord sets each of
    // them before a save.
    return {kKind,
            QStringLiteral("dwjc"),
            QStringLiteral("sheng"),
            QStringLiteral("shi"),
            QStringLiteral("xian"),
            QStringLiteral("mm")};
}

} // namespace

UnitRegistryWindow::UnitRegistryWindow(QWidget *parent)
    : EntryWindowBase(parent), m_ui(std::make_unique<Ui::UnitRegistryWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_ui->TXTSPLASH->hide();
    SetFormIcon(this);
    InstallFieldNavigation(m_ui->COMDWLX, QStringLiteral("Y"));

    const FieldTable fields = UnitRules::fields();
    Texts texts;
    texts.root = QStringLiteral("单位");
    texts.deleted = QStringLiteral("删除单位成功");
    texts.deleteFailed = QStringLiteral("删除单位失败");
    texts.addFocus = kCode;
    // While the unlock flag is clear the code field is read-only (see setFieldsEditable), so
    // modification starts on the name.
    texts.modifyFocus = unlocked() ? kCode : kName;
    setUpEntry(fields, RecordStore::forFields(Db::Main, QStringLiteral("tbldw"), {kCode}, fields, storeColumns()),
               texts);
    UnitRules::addChecks(
        validator(),
        [this] {
            UnitRules::Context context;
            context.adding = AddMode();
            // The context lambda runs when the check runs, so it sees the mode and the loaded
            // record of that moment, not those at construction.
            context.storedCode = loadedKey() ? loadedKey()->value(0).toString() : QString();
            context.storedUpper = loadedRecord().value(kUpper).toString().trimmed();
            return context;
        },
        [this] {
            // After the message has been shown and the field focused.
            if (m_ui->CMDXZQH->isEnabled())
                QMetaObject::invokeMethod(this, &UnitRegistryWindow::chooseDivision, Qt::QueuedConnection);
        });

    connect(m_ui->CMDXZQH, &QPushButton::clicked, this, &UnitRegistryWindow::chooseDivision);
    connect(m_ui->CMDSJDWBM, &QPushButton::clicked, this, &UnitRegistryWindow::chooseUpperUnit);
    // Connected after the base's save: a new unit is shown once its save is over.
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &UnitRegistryWindow::showAddedUnit);
    if (!unlocked()) {
        m_ui->CMDZJ->hide();
        m_ui->CMDSC->hide();
    }
    // The window opens on the record of the logged-in unit.
    selectRecord(RecordKey({Session().CurrentUnitCode}));
}

UnitRegistryWindow::~UnitRegistryWindow() = default;

bool UnitRegistryWindow::unlocked() const
{
    return Session().UnlockFlag != 0;
}

QString UnitRegistryWindow::selectedUnitCode() const
{
    return loadedKey() ? loadedKey()->value(0).toString() : QString();
}

void UnitRegistryWindow::fillTree(QTreeWidgetItem *root)
{
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select * from tbldw order by dwlx desc, dwbm asc"))) {
        ShowMessage(QStringLiteral("单位列表读取失败"), 0);
        return;
    }
    struct Row
    {
        QString code, name, upper;
    };
    QList<Row> pending;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        pending.append({rs.text(kCode).trimmed(), rs.text(kName), rs.text(kUpper).trimmed()});
    // Summary units come first, so most rows find their upper unit at once; the others wait for it. Rows whose
    // upper unit never appears hang under the root.
    QHash<QString, QTreeWidgetItem *> nodes;
    bool attachedAny = true;
    while (!pending.isEmpty()) {
        // A pass that attached nothing makes the next pass the last one, and the last pass places
        // every remaining row. So the loop ends at most one pass after progress stops.
        const bool lastPass = !attachedAny;
        attachedAny = false;
        QList<Row> waiting;
        for (const Row &row : std::as_const(pending)) {
            QTreeWidgetItem *parent = nodes.value(row.upper);
            // A row waits only while its upper unit may still appear; an upper of "0", or a unit
            // naming itself, goes straight to the root. Example: B (upper A) read before A waits
            // in pass 1 and joins A in pass 2. If A and B name each other, nothing attaches in
            // pass 1; in the last pass A goes under the root and B under A.
            if (!parent && !lastPass && row.upper != QLatin1String("0") && row.upper != row.code) {
                waiting.append(row);
                continue;
            }
            QTreeWidgetItem *node = addRecordNode(parent ? parent : root, row.code + QStringLiteral(" - ") + row.name,
                                                  RecordKey({row.code}));
            if (IsXUnit(row.code))
                node->setForeground(0, QBrush(QColor(255, 0, 0)));
            // The node is registered as soon as it is created, so later rows in the same pass can
            // attach to it at once.
            nodes.insert(row.code, node);
            attachedAny = true;
        }
        pending = waiting;
    }
    tree()->expandAll();
}

void UnitRegistryWindow::completeRecord(Record &record) const
{
    record.set(kKind, UnitRules::kindCode(m_ui->COMDWLX->currentText()));
    const UnitDivision division = UnitRules::deriveDivision(record.value(kDivision).toString());
    record.set(QStringLiteral("dwjc"), division.level);
    record.set(QStringLiteral("sheng"), division.sheng);
    record.set(QStringLiteral("shi"), division.shi);
    record.set(QStringLiteral("xian"), division.xian);
    // Empty numeric columns are stored as 0 rather than null, matching the rule in UnitRules that
    // an empty number is saved as 0.
    for (const char *number : {"kfjzmj", "symj", "gcdazl", "gjzddas"}) {
        if (record.value(QLatin1String(number)).isNull())
            record.set(QLatin1String(number), 0);
    }
    // The password is given once, when the unit is created; a modification never touches it.
    if (AddMode())
        record.set(QStringLiteral("mm"), DefaultUnitPasswordHash());
}

QString UnitRegistryWindow::deleteQuestion() const
{
    return QStringLiteral("确认要删除该单位？");
}

bool UnitRegistryWindow::mayDelete()
{
    // hasChildren counts an unreadable query as a child, so deletion is also refused when tbldw
    // cannot be read.
    if (!UnitRules::hasChildren(selectedUnitCode()))
        return true;
    ShowMessage(QStringLiteral("该单位存在子单位不能删除"), 0);
    return false;
}

bool UnitRegistryWindow::askOnLeavingAdd() const
{
    // Returns true once code, name or upper unit holds any non-blank text; the other fields alone
    // never make it true.
    for (const QString &column : {kCode, kName, kUpper}) {
        if (!fieldText(column).trimmed().isEmpty())
            return true;
    }
    return false;
}

bool UnitRegistryWindow::writeRecord(const Record &record, QString *error)
{
    // The mode is read before the base write, so m_addedCode follows the mode in which the save
    // started.
    const bool adding = AddMode();
    if (!EntryWindowBase::writeRecord(record, error))
        return false;
    // Only inserts are remembered; showAddedUnit selects them after the base's own CMDBC handler
    // has run.
    if (adding)
        m_addedCode = record.value(kCode).toString();
    return true;
}

void UnitRegistryWindow::showAddedUnit()
{
    // exchange empties m_addedCode, so a later click that adds nothing, or a save that failed,
    // selects nothing.
    const QString code = std::exchange(m_addedCode, QString());
    if (!code.isEmpty())
        selectRecord(RecordKey({code}));
}

void UnitRegistryWindow::showRecord(const Record &record)
{
    EntryWindowBase::showRecord(record);
    // findText yields -1 for an unknown kind text, which leaves the combo blank.
    m_ui->COMDWLX->setCurrentIndex(m_ui->COMDWLX->findText(UnitRules::kindText(record.value(kKind).toString())));
}

void UnitRegistryWindow::clearFields()
{
    EntryWindowBase::clearFields();
    // Add mode starts on the first kind; outside add mode the combo stays blank until a record is
    // shown.
    m_ui->COMDWLX->setCurrentIndex(AddMode() ? 0 : -1);
}

void UnitRegistryWindow::setFieldsEditable(bool editable)
{
    EntryWindowBase::setFieldsEditable(editable);
    // Code, division, kind and upper unit change only while the main window's unlock flag is set.
    const bool structural = editable && unlocked();
    for (QWidget *field : {static_cast<QWidget *>(m_ui->txtDWBM), static_cast<QWidget *>(m_ui->TXTXZQH),
                           static_cast<QWidget *>(m_ui->TXTSJDWBM), static_cast<QWidget *>(m_ui->COMDWLX)})
        SetFieldEditable(field, structural);
    // The picker buttons follow the same rule, so neither picker can write into a locked field.
    m_ui->CMDXZQH->setEnabled(structural);
    m_ui->CMDSJDWBM->setEnabled(structural);
}

QString UnitRegistryWindow::pick(QDialog &picker, const std::function<QString()> &code)
{
    m_ui->TXTSPLASH->show();
    // The wait cursor is set only around the processEvents call that paints TXTSPLASH. The splash
    // stays up while the modal picker runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    QApplication::restoreOverrideCursor();
    const int result = Interaction::instance()->execModal(&picker);
    m_ui->TXTSPLASH->hide();
    // The code is read only on acceptance, so a cancelled picker leaves the caller's field
    // untouched.
    return result == QDialog::Accepted ? code() : QString();
}

void UnitRegistryWindow::chooseDivision()
{
    DivisionPicker picker(this);
    const QString code = pick(picker, [&picker] { return picker.getBM(); });
    if (!code.isEmpty())
        m_ui->TXTXZQH->setText(code);
}

void UnitRegistryWindow::chooseUpperUnit()
{
    UnitPicker picker(this);
    // Flag 0 restricts the picker to summary units, the only kind that the upper-unit check in
    // UnitRules accepts.
    picker.setFlag(0);
    const QString code = pick(picker, [&picker] { return picker.getBM(); });
    if (!code.isEmpty())
        m_ui->TXTSJDWBM->setText(code);
}

} // namespace kv
