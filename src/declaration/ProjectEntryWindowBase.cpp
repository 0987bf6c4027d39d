/*
 * Shared behaviour of the rescue and protection entry windows, built on EntryWindowBase. A derived
 * window calls setUpProjects after setupUi. That call wires the optional shared controls, found by
 * object name, and builds the record store over the year's project table, keyed by unit, flag and
 * serial. EntryWindowBase then calls the overrides here to fill the tree and to complete, write,
 * delete and show records. A project's full work-content text lives in the year's note table under
 * the qjgznr identifier and the unit. After editing it is held in m_fullText and written in the
 * same transaction as the project row.
 */
#include "declaration/ProjectEntryWindowBase.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Session.h"
#include "session/AssistantTips.h"
#include "widgets/FormIcon.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace kv {

namespace {

const QString kUnit = QStringLiteral("dwbm");
const QString kFlag = QStringLiteral("qjbh");
const QString kSerial = QStringLiteral("xmls");
const QString kName = QStringLiteral("xmmc");
const QString kTextId = QStringLiteral("qjgznr");
const QString kPeriod = QStringLiteral("sszq");
// Registered window name of the work-content editor that showDetails creates.
const QString kEditorWindow = QStringLiteral("frm_抢救工作内容");
// Applied amounts and the approved amounts that start equal to them.
const std::array<std::pair<QString, QString>, 3> kAmounts = {{
    {QStringLiteral("zysbjf"), QStringLiteral("sjhdzyjf")},
    {QStringLiteral("sjsbjf"), QStringLiteral("sjhdsjjf")},
    {QStringLiteral("qtjf"), QStringLiteral("sjhdqtjf")},
}};

// Up to 15 significant digits without padding, so a limit of 0.5 prints as "0.5" in the range
// message.
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

QString notesTable()
{
    return YearTable(QStringLiteral("tblbz"), Session().CurrentYear);
}

} // namespace

ProjectEntryWindowBase::ProjectEntryWindowBase(ProjectKind kind, QWidget *parent)
    : EntryWindowBase(parent), m_kind(kind), m_unit(Session().CurrentUnitCode)
{
    // The workbook has the window as its Qt parent and is shared by every export and import, each
    // of which resets it afterwards.
    m_cell = new Workbook(this);
    m_cell->setObjectName(QStringLiteral("cellMain"));
}

ProjectEntryWindowBase::~ProjectEntryWindowBase() = default;

// Builds the three required decimal fields in kAmounts order; index i also picks the session
// limit, so AmountLimits must hold at least three entries.
QList<Field> ProjectEntryWindowBase::amountFields()
{
    const std::array<QString, 3> controls = {QStringLiteral("TXTSQJFZY"), QStringLiteral("TXTSQJFSJ"),
                                             QStringLiteral("TXTSQJFQT")};
    const std::array<QString, 3> captions = {QStringLiteral("申请经费（中央）"), QStringLiteral("申请经费（省级）"),
                                             QStringLiteral("申请经费（其他）")};
    QList<Field> fields;
    for (int i = 0; i < 3; ++i) {
        // A limit of 0 or less sets no minimum. A limit of 5 sets minimum 5, and the out-of-range
        // message ends in "不能小于5万元".
        const double limit = Session().AmountLimits[i];
        // The provincial and other amounts count an empty field as not a number.
        const QString empty =
            i == 0 ? captions[i] + QStringLiteral("不许空") : captions[i] + QStringLiteral("请填写数字");
        fields << Field{.column = kAmounts[i].first,
                        .control = controls[i],
                        .caption = captions[i],
                        .kind = FieldKind::Decimal,
                        .required = true,
                        .minimum = limit > 0 ? std::optional<double>(limit) : std::nullopt,
                        .decimals = 2,
                        .keyFilter = {KeyFilter::Decimal},
                        .messages = {.empty = empty,
                                     .notNumber = captions[i] + QStringLiteral("请填写数字"),
                                     .outOfRange = captions[i] + QStringLiteral("不能小于") + numberText(limit) +
                                                   QStringLiteral("万元")}};
    }
    return fields;
}

Field ProjectEntryWindowBase::periodField()
{
    return {.column = kPeriod,
            .control = QStringLiteral("COMSSZQ"),
            .caption = QStringLiteral("实施周期"),
            .kind = FieldKind::Integer,
            .required = true};
}

void ProjectEntryWindowBase::setUpProjects(FieldTable fields, const QString &rootText, const QString &editorCaption)
{
    SetFormIcon(this);
    m_editorCaption = editorCaption;
    m_textIdLabel = findChild<QLabel *>(QStringLiteral("lblGZNRID"));
    m_period = findChild<QComboBox *>(QStringLiteral("COMSSZQ"));
    // The period list gets "01" to "12" only when the .ui supplied no items, so a form with its
    // own list keeps it.
    if (m_period && m_period->count() == 0) {
        for (int month = 1; month <= 12; ++month)
            m_period->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    }
    if (auto *unit = findChild<QLineEdit *>(QStringLiteral("txtDWBM")))
        unit->setText(m_unit);
    if (auto *flag = findChild<QLineEdit *>(QStringLiteral("TXTQJBH")))
        flag->setText(ProjectExcel::flag(m_kind));
    if (auto *details = findChild<QAbstractButton *>(QStringLiteral("cmdXX"))) {
        followFields(details);
        connect(details, &QAbstractButton::clicked, this, &ProjectEntryWindowBase::showDetails);
    }
    // Both spellings of the import button's object name are looked up, because forms differ in
    // which one they use.
    for (const QString &name : {QStringLiteral("cmdExcelIN"), QStringLiteral("cmdEXCELIN")}) {
        if (auto *button = findChild<QAbstractButton *>(name))
            connect(button, &QAbstractButton::clicked, this, &ProjectEntryWindowBase::importExcel);
    }
    if (auto *button = findChild<QAbstractButton *>(QStringLiteral("CMDEXCELOUT")))
        connect(button, &QAbstractButton::clicked, this, &ProjectEntryWindowBase::exportExcel);

    Texts texts;
    texts.root = Session().CurrentYear + rootText;
    texts.addFocus = kSerial;
    texts.modifyFocus = kName;
    // The last list names the unit, flag, application date, approved amounts and text identifier,
    // which completeRecord and writeRecord fill in beside the edited fields.
    const RecordStore store = RecordStore::forFields(
        Db::Main, YearTable(QStringLiteral("tblxm"), Session().CurrentYear), {kUnit, kFlag, kSerial}, fields,
        {kUnit, kFlag, QStringLiteral("sqsj"), kAmounts[0].second, kAmounts[1].second, kAmounts[2].second, kTextId});
    setUpEntry(std::move(fields), store, texts);
    // Rights are applied after setUpEntry, so they act on the finished entry.
    applyUnitRights();
}

bool ProjectEntryWindowBase::isOwnUnit() const
{
    // Unit codes are compared case-insensitively, so "ab01" counts as the logged-in unit "AB01".
    return m_unit.compare(Session().CurrentUnitCode, Qt::CaseInsensitive) == 0;
}

// Offices look at the projects of their units; they never declare for them.
void ProjectEntryWindowBase::applyUnitRights()
{
    const bool own = isOwnUnit();
    // Another unit's projects are read-only only when the derived window says so, but adding is
    // allowed for the own unit alone in either case.
    setReadOnly(!own && otherUnitReadOnly());
    setAddAllowed(own);
    for (const QString &name : {QStringLiteral("cmdExcelIN"), QStringLiteral("cmdEXCELIN")}) {
        if (auto *button = findChild<QAbstractButton *>(name))
            button->setEnabled(own);
    }
}

void ProjectEntryWindowBase::setDWBM(const QString &unitCode)
{
    // A blank code falls back to the logged-in unit.
    m_unit = unitCode.trimmed().isEmpty() ? Session().CurrentUnitCode : unitCode.trimmed();
    if (auto *unit = findChild<QLineEdit *>(QStringLiteral("txtDWBM")))
        unit->setText(m_unit);
    // The derived hook runs before the rights are recomputed and the list is reloaded, so both see
    // the new unit.
    unitChanged();
    applyUnitRights();
    showListWithoutSelection();
}

bool ProjectEntryWindowBase::setProjectKey(const QString &key)
{
    const QString flag = ProjectExcel::flag(m_kind);
    // The key is reduced to its serial for this window's unit and flag. With unit U01 and flag 0,
    // both "U01-0-7" and "U0107" give 7. A key that does not parse as a whole number selects
    // nothing.
    const std::optional<qint64> serial = ParseWholeNumber(ProjectExcel::serialOfNumber(key, m_unit, flag));
    return serial && selectRecord(RecordKey({m_unit, flag, *serial}));
}

void ProjectEntryWindowBase::refresh()
{
    rebuildTree();
}

qint64 ProjectEntryWindowBase::LoadedSerial() const
{
    // Index 2 is the serial in the store's unit, flag, serial key order.
    return loadedKey() ? loadedKey()->value(2).toLongLong() : -1;
}

QString ProjectEntryWindowBase::textId() const
{
    // The label shows the identifier of the displayed record, so it is preferred; without it the
    // loaded record's value is used.
    return m_textIdLabel ? m_textIdLabel->text() : FieldTable::plainText(loadedRecord().value(kTextId));
}

bool ProjectEntryWindowBase::isSerialTaken(const FieldTexts &texts) const
{
    const std::optional<qint64> serial = ParseWholeNumber(texts.text(kSerial).trimmed());
    // An unparseable serial is left to the field check. While changing a project, keeping its own
    // loaded serial is not a clash.
    if (!serial || (!AddMode() && *serial == LoadedSerial()))
        return false;
    return store().exists(RecordKey({m_unit, ProjectExcel::flag(m_kind), *serial}));
}

void ProjectEntryWindowBase::fillTree(QTreeWidgetItem *root)
{
    QList<Record> projects;
    // Projects are listed by serial; a failed select leaves the tree with only its root.
    if (!store().select({{kUnit, m_unit}, {kFlag, ProjectExcel::flag(m_kind)}}, &projects, {kSerial}))
        return;
    for (const Record &project : std::as_const(projects))
        addRecordNode(root, project.value(kName).toString(), store().keyOf(project));
}

void ProjectEntryWindowBase::completeRecord(Record &record) const
{
    // The approved amounts are reset to the applied ones on every save, both when adding and when
    // changing.
    for (const auto &[applied, approved] : kAmounts)
        record.set(approved, record.value(applied));
    if (AddMode()) {
        // A new project takes the window's unit, this window's kind flag and the session's
        // application date.
        record.set(kUnit, m_unit);
        record.set(kFlag, ProjectExcel::flag(m_kind));
        record.set(QStringLiteral("sqsj"), Session().ApplicationDate);
        return;
    }
    // A changed project stays the project of its unit and kind.
    record.set(kUnit, loadedKey()->value(0));
    // Index 1 of the loaded key is its flag.
    record.set(kFlag, loadedKey()->value(1));
}

QString ProjectEntryWindowBase::describeRecord() const
{
    return loadedRecord().value(kSerial).toString() + QLatin1Char(' ') + loadedRecord().value(kName).toString();
}

bool ProjectEntryWindowBase::askOnLeavingAdd() const
{
    // Leaving an unsaved add asks only when a name or one of the applied amounts has been typed.
    if (!fieldText(kName).trimmed().isEmpty())
        return true;
    for (const auto &amount : kAmounts) {
        if (!fieldText(amount.first).trimmed().isEmpty())
            return true;
    }
    return false;
}

bool ProjectEntryWindowBase::writeFullText(const QVariant &id, const QString &unit, QString *error) const
{
    const QString table = notesTable();
    // Delete-then-insert replaces the text whether or not a note row already existed.
    if (ExecuteSql(QStringLiteral("delete from ") + table + QStringLiteral(" where bm=? and dwbm=?"), {id, unit}) &&
        ExecuteSql(QStringLiteral("insert into ") + table + QStringLiteral("(bm,dwbm,bz) values(?,?,?)"),
                   {id, unit, *m_fullText}))
        return true;
    if (error)
        *error = LastDatabaseError();
    return false;
}

// The project row and its full text are written together, under the project's unit.
bool ProjectEntryWindowBase::writeRecord(const Record &record, QString *error)
{
    // Every early return leaves the transaction uncommitted, so a project row is committed only
    // together with its text.
    Transaction tx;
    if (!tx.isActive()) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    Record project = record;
    QVariant id;
    bool written = false;
    if (AddMode()) {
        // An added project always gets a new identifier, even when no text was edited.
        id = NewTextId().toLongLong();
        project.set(kTextId, id);
        written = store().insert(project, error);
    } else {
        id = loadedRecord().value(kTextId);
        if (id.isNull() && m_fullText) {
            id = NewTextId().toLongLong(); // a collected project without a text gets its identifier now
            project.set(kTextId, id);
        }
        // The update goes through the loaded key, so a changed serial moves the existing row.
        written = loadedKey() && store().update(*loadedKey(), project, error);
    }
    // The text is written only when it was edited, under the unit completeRecord copied from the
    // loaded key.
    if (written && m_fullText)
        written = writeFullText(id, project.value(kUnit).toString(), error);
    return written && tx.commit();
}

bool ProjectEntryWindowBase::deleteRecord(const RecordKey &key, QString *error)
{
    Transaction tx;
    // The project row goes first; its text is removed only when that succeeded.
    if (!tx.isActive() || !store().remove(key, error))
        return false;
    // The identifier is read from the loaded record, the project being deleted.
    const QVariant id = loadedRecord().value(kTextId);
    // A project without a text identifier has no text to remove.
    if (!id.isNull() &&
        !ExecuteSql(QStringLiteral("delete from ") + notesTable() + QStringLiteral(" where bm=? and dwbm=?"),
                    {id, key.value(0)})) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    return tx.commit();
}

void ProjectEntryWindowBase::showRecord(const Record &record)
{
    EntryWindowBase::showRecord(record);
    if (m_period) {
        const QVariant period = record.value(kPeriod);
        // The stored period is matched by its two-digit text, so 3 finds "03". NULL, or a value
        // missing from the list, gives index -1 and no selection.
        m_period->setCurrentIndex(period.isNull() ? -1
                                                  : m_period->findText(QStringLiteral("%1").arg(period.toLongLong(), 2,
                                                                                                10, QLatin1Char('0'))));
    }
    if (m_textIdLabel)
        m_textIdLabel->setText(FieldTable::plainText(record.value(kTextId)));
}

void ProjectEntryWindowBase::clearFields()
{
    EntryWindowBase::clearFields();
    // Dropping the pending text keeps an unsaved edit from reaching whichever project is shown or
    // added next.
    m_fullText.reset();
    if (m_period)
        m_period->setCurrentIndex(-1);
    if (m_textIdLabel)
        m_textIdLabel->clear();
}

QString ProjectEntryWindowBase::loadFullText() const
{
    const QString id = textId();
    if (id.isEmpty())
        return {};
    // The loaded project's own unit is used when there is one, otherwise the window's unit.
    const QString unit = loadedKey() ? loadedKey()->value(0).toString() : m_unit;
    return QueryValue(QStringLiteral("select bz from ") + notesTable() + QStringLiteral(" where bm=? and dwbm=?"),
                      {id.toLongLong(), unit})
        .toString();
}

// The editor works on the text only; the text reaches the note table with the project's next save.
void ProjectEntryWindowBase::showDetails()
{
    // The unique_ptr deletes the editor when this method returns, even though it also has a Qt
    // parent.
    std::unique_ptr<QDialog> editor(CreateRegisteredWindow(kEditorWindow, this));
    if (!editor) {
        qWarning().noquote() << kEditorWindow << "is not available";
        return;
    }
    if (!m_editorCaption.isEmpty())
        editor->setWindowTitle(m_editorCaption);
    // A pending edit is preferred, so reopening the editor before saving shows the unsaved text.
    const QString text = m_fullText ? *m_fullText : loadFullText();
    QMetaObject::invokeMethod(editor.get(), "setGZNR", Q_ARG(QString, text));
    QMetaObject::invokeMethod(editor.get(), "setReadOnly", Q_ARG(bool, !EditMode()));
    // Only an accepted editor in edit mode updates the pending text; a failed getGZNR call keeps
    // the previous value.
    if (Interaction::instance()->execModal(editor.get()) != QDialog::Accepted || !EditMode())
        return;
    QString edited;
    if (QMetaObject::invokeMethod(editor.get(), "getGZNR", Q_RETURN_ARG(QString, edited)))
        m_fullText = edited;
}

bool ProjectEntryWindowBase::exportExcel()
{
    const ExcelOutcome outcome = ProjectExcel::runExport(*m_cell, m_kind, m_unit, Session().CurrentYear);
    // The workbook is reset after every run, whatever the outcome.
    m_cell->reset();
    if (outcome == ExcelOutcome::Failed)
        ShowAssistantFailure(QStringLiteral("Help_ExceloutErr"));
    return outcome == ExcelOutcome::Done;
}

bool ProjectEntryWindowBase::importExcel()
{
    // Import is refused for another unit, matching the buttons applyUnitRights disables.
    if (!isOwnUnit())
        return false;
    // runImport writes for the logged-in unit, which the check above makes this window's unit.
    const ExcelOutcome outcome = ProjectExcel::runImport(*m_cell, m_kind);
    m_cell->reset();
    if (outcome == ExcelOutcome::Failed)
        ShowAssistantFailure(QStringLiteral("Help_ExcelinErr"));
    if (outcome == ExcelOutcome::Done)
        showListWithoutSelection();
    return outcome == ExcelOutcome::Done;
}

} // namespace kv
