#pragma once
// What the rescue and protection entry windows share: the unit's projects of the current year in a tree, the
// full work-content text kept in the note table under an identifier, the implementation period list, the amount
// fields with their minimums, the serial check, and the Excel exchange of the list.
//
// A project and its full text are written and deleted together in one transaction, always under the project's
// own unit. The window's unit is the logged-in unit unless the caller presets another (setDWBM); a caller may
// also preset the project to show (setProjectKey).
#include "declaration/ProjectExcel.h"
#include "widgets/EntryWindowBase.h"

#include <optional>

class QComboBox;
class QLabel;

namespace kv {

class Workbook;

class ProjectEntryWindowBase : public EntryWindowBase
{
    Q_OBJECT
public:
    ~ProjectEntryWindowBase() override;

    ProjectKind kind() const { return m_kind; }
    QString unitCode() const { return m_unit; }
    bool isOwnUnit() const;
    // The serial of the project the fields show; -1 while adding or on the root.
    qint64 LoadedSerial() const;
    // The identifier of the shown project's full text ("" when it has none).
    QString textId() const;
    // The full text edited through "详细" and not saved yet.
    const std::optional<QString> &pendingFullText() const { return m_fullText; }

public slots:
    // The unit whose projects the window shows (before it is shown).
    void setDWBM(const QString &unitCode);
    // Selects the project of a key "unit + flag + serial", with or without "-" between them, or of a bare serial.
    bool setProjectKey(const QString &key);
    void showDetails(); // cmdXX
    bool exportExcel(); // CMDEXCELOUT
    bool importExcel(); // cmdExcelIN / cmdEXCELIN
    void refresh();     // the tree read again, the shown project kept

protected:
    ProjectEntryWindowBase(ProjectKind kind, QWidget *parent);

    // Called by the derived window after setupUi: finds the shared controls and sets up the entry.
    void setUpProjects(FieldTable fields, const QString &rootText, const QString &editorCaption);
    // Amount fields (central, provincial, other) with their minimums from the session.
    static QList<Field> amountFields();
    static Field periodField();
    // The serial of `texts` is another project's of this unit (only a new or changed serial is looked up).
    bool isSerialTaken(const FieldTexts &texts) const;
    // Whether the window's unit may only be looked at (rescue) or also changed (protection).
    virtual bool otherUnitReadOnly() const = 0;
    virtual void unitChanged() {}

    void fillTree(QTreeWidgetItem *root) override;
    void completeRecord(Record &record) const override;
    QString describeRecord() const override;
    bool askOnLeavingAdd() const override;
    bool writeRecord(const Record &record, QString *error) override;
    bool deleteRecord(const RecordKey &key, QString *error) override;
    void showRecord(const Record &record) override;
    void clearFields() override;

private:
    void applyUnitRights();
    bool writeFullText(const QVariant &id, const QString &unit, QString *error) const;
    QString loadFullText() const;

    ProjectKind m_kind;
    QString m_unit;
    QString m_editorCaption;
    std::optional<QString> m_fullText;
    QLabel *m_textIdLabel = nullptr;
    QComboBox *m_period = nullptr;
    Workbook *m_cell = nullptr;
};

} // namespace kv
