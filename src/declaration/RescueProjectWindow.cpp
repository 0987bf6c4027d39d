/*
 * Entry form for a unit's rescue projects, built on ProjectEntryWindowBase with its own field
 * table and extra checks. The unit's survey items are read from the survey database into m_items
 * and listed in a combo box, which narrows as the user types into TxtQCID. Picking an entry copies
 * its bracket text into TxtQCID. The survey-item check matches that text against m_items and
 * against the year's other rescue projects. The rescue method is chosen in a picker window opened
 * by its registered name and driven through its invokable methods.
 */
#include "declaration/RescueProjectWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "session/AssistantTips.h"
#include "widgets/WindowRegistry.h"

#include "ui_RescueProjectWindow.h"

#include <QSignalBlocker>

namespace kv {

namespace {

// These column names are shared by the field table, the extra checks and showRecord(), so renaming
// one must be done in all of them.
const QString kMethod = QStringLiteral("qjfs");
const QString kSurveyItem = QStringLiteral("TOQCID");
const QString kShortText = QStringLiteral("qjgznrjj");
const QString kQuantity = QStringLiteral("sl");
const QString kCentral = QStringLiteral("zysbjf");
const QString kMethodPicker = QStringLiteral("frm_选择抢救方式");

// Survey items are shown and typed in the form MakeBracketText(code, name), and
// BracketCode()/BracketName() take that text apart again.
QString bracketText(const std::pair<QString, QString> &item)
{
    return MakeBracketText(item.first, item.second);
}

} // namespace

FieldTable RescueProjectWindow::projectFields()
{
    // The same message is used for a non-number and for a number that is not whole.
    const QString serialNotNumber = QStringLiteral("项目编码请填写数字");
    const QString quantityNotNumber = QStringLiteral("抢救数量请填写数字");
    QList<Field> fields = {
        {.column = QStringLiteral("xmls"),
         .control = QStringLiteral("TXTXMLS"),
         .caption = QStringLiteral("项目编码"),
         .kind = FieldKind::Integer,
         .required = true,
         .keyFilter = {KeyFilter::Integer},
         .messages = {.notNumber = serialNotNumber, .notWhole = serialNotNumber}},
        {.column = QStringLiteral("xmmc"),
         .control = QStringLiteral("TXTXMMC"),
         .caption = QStringLiteral("项目名称"),
         .required = true},
        {.column = kMethod,
         .control = QStringLiteral("TXTQJFS"),
         .caption = QStringLiteral("抢救方式"),
         .required = true},
        {.column = kSurveyItem,
         .control = QStringLiteral("TxtQCID"),
         .caption = QStringLiteral("清查项目"),
         .kind = FieldKind::Code},
        {.column = kShortText,
         .control = QStringLiteral("txtQJGZNR"),
         .caption = QStringLiteral("抢救工作内容"),
         .required = true},
        {.column = kQuantity,
         .control = QStringLiteral("TXTQJSL"),
         .caption = QStringLiteral("抢救数量"),
         .kind = FieldKind::Integer,
         .required = true,
         .keyFilter = {KeyFilter::Integer},
         .messages = {.notNumber = quantityNotNumber, .notWhole = quantityNotNumber}},
    };
    // The money fields and the period field from the base are appended after the rescue-specific
    // ones.
    fields << amountFields() << periodField();
    return FieldTable(fields);
}

RescueProjectWindow::RescueProjectWindow(QWidget *parent)
    : ProjectEntryWindowBase(ProjectKind::Rescue, parent), m_ui(std::make_unique<Ui::RescueProjectWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    // m_items must be filled before any listing, because listSurveyItems() and surveyItemFault()
    // work only from m_items.
    readSurveyItems();
    followFields(m_ui->CMDQJFS);
    followFields(m_ui->CoBQCID);
    connect(m_ui->CMDQJFS, &QPushButton::clicked, this, &RescueProjectWindow::chooseMethod);
    // textEdited fires only on typing, not on setText(). Copying a pick from the combo therefore
    // does not narrow the list again.
    connect(m_ui->TxtQCID, &QLineEdit::textEdited, this, [this](const QString &text) { listSurveyItems(text); });
    // While the list is being rebuilt the combo's signals are blocked, so only a real pick, or
    // showRecord() selecting an entry, copies text into the box.
    connect(m_ui->CoBQCID, &QComboBox::currentIndexChanged, this,
            [this] { m_ui->TxtQCID->setText(m_ui->CoBQCID->currentText()); });
    setUpProjects(projectFields(), QStringLiteral("年度已填抢救项目"), QString());
    AddAssistantTip(m_ui->TXTXMLS, TipTrigger::Focus, QStringLiteral("Help_Xmls"), TipPlace::BesideWindow);
    AddAssistantTip(m_ui->TXTQJFS, TipTrigger::Key, QStringLiteral("Help_Qjfs"), TipPlace::BesideWindow);

    // The survey item right after the method, which decides whether one is needed.
    validator().addCheck(
        kSurveyItem, [this](const FieldTexts &texts) { return surveyItemFault(texts); }, kSurveyItem);
    // Both required figures are named before either is checked as a number.
    validator().addCheck(
        kQuantity,
        [](const FieldTexts &texts) {
            // This only checks for an empty value. The check that the value is a number comes from
            // the field table's Integer kind.
            return texts.text(kQuantity).trimmed().isEmpty() ? QStringLiteral("抢救数量不许空") : QString();
        },
        kShortText);
    validator().addCheck(
        kCentral,
        [](const FieldTexts &texts) {
            return texts.text(kCentral).trimmed().isEmpty() ? QStringLiteral("申请经费（中央）不许空") : QString();
        },
        kShortText);
    // isSerialTaken() comes from the base. This check refuses a project code that is already in
    // use.
    validator().addCheck(QStringLiteral("xmls"), [this](const FieldTexts &texts) {
        return isSerialTaken(texts) ? QStringLiteral("项目编码重复,请重新填写") : QString();
    });
}

RescueProjectWindow::~RescueProjectWindow() = default;

void RescueProjectWindow::readSurveyItems()
{
    m_items.clear();
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select xmls, xmmc from tblxm where dwbm=? and qjbh='0' order by xmls"),
                       {unitCode()}, Db::Survey))
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m_items.append({rs.text(QStringLiteral("xmls")), rs.text(QStringLiteral("xmmc"))});
}

QStringList RescueProjectWindow::surveyItems() const
{
    QStringList texts;
    for (const auto &item : m_items)
        texts << bracketText(item);
    return texts;
}

void RescueProjectWindow::unitChanged()
{
    readSurveyItems();
    listSurveyItems(QString());
}

// An empty first entry, then every item (nothing typed), the items whose bracket form contains a typed bracket
// form, or the items whose code or name contains the typed text.
void RescueProjectWindow::listSurveyItems(const QString &typed)
{
    const QString text = typed.trimmed();
    // Text with both brackets is matched against the whole shown form. For example, "[3]" matches
    // only the entry whose code is 3, while a plain "3" matches codes such as 3, 13 or 23 and any
    // name containing 3.
    const bool bracketForm = text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']'));
    // The block keeps clear() and the refill from firing currentIndexChanged, which would
    // overwrite the text being typed.
    const QSignalBlocker quiet(m_ui->CoBQCID);
    m_ui->CoBQCID->clear();
    // This is the empty first entry, which is why showRecord() starts its search at index 1.
    m_ui->CoBQCID->addItem(QString());
    for (const auto &item : std::as_const(m_items)) {
        const QString shown = bracketText(item);
        const bool matches = text.isEmpty() || (bracketForm ? shown.contains(text)
                                                            : item.first.contains(text) || item.second.contains(text));
        if (matches)
            m_ui->CoBQCID->addItem(shown);
    }
    // No entry is selected afterwards, so the box keeps exactly what was typed.
    m_ui->CoBQCID->setCurrentIndex(-1);
}

QString RescueProjectWindow::surveyItemFault(const FieldTexts &texts) const
{
    // While the combo is disabled the survey item is not checked at all.
    if (!m_ui->CoBQCID->isEnabled())
        return {};
    const QString item = texts.text(kSurveyItem).trimmed();
    // An empty item is allowed only when the method text contains "征集" anywhere, so a combined
    // text such as "修裱、征集" passes as well.
    if (item.isEmpty())
        return texts.text(kMethod).contains(QStringLiteral("征集")) ? QString() : QStringLiteral("清查项目不许空");
    // Only the presence of both brackets is checked here. Their order and content are checked
    // through the lookup that follows.
    if (!item.contains(QLatin1Char('[')) || !item.contains(QLatin1Char(']')))
        return QStringLiteral("清查项目输入不合法,格式为 '[代码]名称' ");
    const QString code = BracketCode(item);
    const QString name = BracketName(item);
    // Code and name must both match the same item, so a valid code with an edited name is refused.
    const bool known = std::any_of(m_items.cbegin(), m_items.cend(),
                                   [&](const auto &entry) { return entry.first == code && entry.second == name; });
    if (!known)
        return QStringLiteral("清查项目不存在,请重新填写");
    // Another rescue project of the unit already rescues the item; the shown project itself does not count.
    const QVariant others =
        QueryValue(QStringLiteral("select count(*) from ") + YearTable(QStringLiteral("tblxm"), Session().CurrentYear) +
                       QStringLiteral(" where TOQCID=? and qjbh='0' and dwbm=? and XMLS<>?"),
                   {code, unitCode(), AddMode() ? QVariant(qint64(-1)) : QVariant(LoadedSerial())});
    // A failed query gives an invalid value and is reported as a duplicate too, so the check never
    // passes without an answer.
    if (!others.isValid() || others.toLongLong() > 0)
        return QStringLiteral("清查项目重复,请重新填写");
    return {};
}

void RescueProjectWindow::showRecord(const Record &record)
{
    ProjectEntryWindowBase::showRecord(record);
    // The survey item as its list entry shows it; a link to an item no longer listed shows nothing.
    m_ui->TxtQCID->clear();
    const QString code = record.value(kSurveyItem).toString().trimmed();
    // Only codes are compared, and the first match wins. An empty code skips the loop.
    for (int i = 1; !code.isEmpty() && i < m_ui->CoBQCID->count(); ++i) {
        if (BracketCode(m_ui->CoBQCID->itemText(i)) == code) {
            m_ui->CoBQCID->setCurrentIndex(i);
            break;
        }
    }
}

void RescueProjectWindow::clearFields()
{
    ProjectEntryWindowBase::clearFields();
    // After the base clears the fields, the full, unfiltered item list is shown again.
    listSurveyItems(QString());
}

void RescueProjectWindow::chooseMethod()
{
    // The unique_ptr owns the picker, so it is deleted on every return from this method. A name
    // that is not registered gives no window and nothing happens.
    std::unique_ptr<QDialog> picker(CreateRegisteredWindow(kMethodPicker, this));
    if (!picker)
        return;
    // The methods already in the text box are ticked in the picker before it opens.
    QMetaObject::invokeMethod(picker.get(), "setSelection", Q_ARG(QString, m_ui->TXTQJFS->text()));
    if (Interaction::instance()->execModal(picker.get()) != QDialog::Accepted)
        return;
    QString chosen;
    // An empty confirmed selection leaves the box unchanged, so unticking everything does not
    // clear the field.
    if (QMetaObject::invokeMethod(picker.get(), "selection", Q_RETURN_ARG(QString, chosen)) && !chosen.isEmpty())
        m_ui->TXTQJFS->setText(chosen);
}

} // namespace kv
