/*
 * Sets up the protection project entry window: its field table and the checks that go beyond
 * single-field rules. projectFields lists the protection-specific fields, then appends the shared
 * amount and period fields and the optional short work content. The constructor passes that table
 * to setUpProjects and then adds emptiness checks for capacity and central funds and a
 * duplicate-serial check to the validator.
 */
#include "declaration/ProtectionProjectWindow.h"

#include "session/AssistantTips.h"

#include "ui_ProtectionProjectWindow.h"

namespace kv {

namespace {

const QString kSerial = QStringLiteral("xmls");
const QString kCapacity = QStringLiteral("sl");
const QString kCentral = QStringLiteral("zysbjf");

// An optional or required whole number whose only message is "…请填写数字".
Field wholeNumber(const QString &column, const QString &control, const QString &caption, bool required)
{
    // Not-a-number and not-whole use the same text, so "abc" and "1.5" both get "…请填写数字".
    const QString notNumber = caption + QStringLiteral("请填写数字");
    return {.column = column,
            .control = control,
            .caption = caption,
            .kind = FieldKind::Integer,
            .required = required,
            .keyFilter = {KeyFilter::Integer},
            .messages = {.notNumber = notNumber, .notWhole = notNumber}};
}

} // namespace

FieldTable ProtectionProjectWindow::projectFields()
{
    QList<Field> fields = {
        {.column = QStringLiteral("xmmc"),
         .control = QStringLiteral("TXTXMMC"),
         .caption = QStringLiteral("项目名称"),
         .required = true},
        wholeNumber(kSerial, QStringLiteral("TXTXMLS"), QStringLiteral("项目流水"), true),
        wholeNumber(kCapacity, QStringLiteral("TXTJZBHRL"), QStringLiteral("净增保护容量"), true),
        wholeNumber(QStringLiteral("tckmj"), QStringLiteral("TXTTCKMJ"), QStringLiteral("建成特藏库面积"), false),
        wholeNumber(QStringLiteral("zjsb"), QStringLiteral("TXTZJSB"), QStringLiteral("购置重点档案保护装具或设备"),
                    false),
    };
    // The shared fund and period fields come after the protection figures, followed by the
    // optional short work content.
    fields << amountFields() << periodField();
    // The short work content is not required.
    fields << Field{.column = QStringLiteral("qjgznrjj"),
                    .control = QStringLiteral("txtBHGZNR"),
                    .caption = QStringLiteral("保护工作内容")};
    return FieldTable(fields);
}

ProtectionProjectWindow::ProtectionProjectWindow(QWidget *parent)
    : ProjectEntryWindowBase(ProjectKind::Protection, parent), m_ui(std::make_unique<Ui::ProtectionProjectWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    setUpProjects(projectFields(), QStringLiteral("年度已填保护项目"), QStringLiteral("保护工作内容"));
    AddAssistantTip(m_ui->TXTXMLS, TipTrigger::Focus, QStringLiteral("Help_Xmls"), TipPlace::BesideWindow);

    // Both required figures are named before either is checked as a number.
    validator().addCheck(
        kCapacity,
        [](const FieldTexts &texts) {
            // Trimming makes a field holding only spaces count as empty.
            return texts.text(kCapacity).trimmed().isEmpty() ? QStringLiteral("净增保护容量不许空") : QString();
        },
        kSerial);
    validator().addCheck(
        kCentral,
        [](const FieldTexts &texts) {
            return texts.text(kCentral).trimmed().isEmpty() ? QStringLiteral("申请经费（中央）不许空") : QString();
        },
        kSerial);
    // Rejects a serial that isSerialTaken reports as already used for the current texts.
    validator().addCheck(kSerial, [this](const FieldTexts &texts) {
        return isSerialTaken(texts) ? QStringLiteral("项目流水重复,请重新填写") : QString();
    });
}

ProtectionProjectWindow::~ProtectionProjectWindow() = default;

} // namespace kv
