#pragma once
// frm_Tamsel录入: a filling unit records its survey items (tblxm of the survey database) and exchanges the list
// with an Excel workbook.
#include <QDialog>
#include <QList>
#include <memory>

class QLineEdit;
class QTreeWidgetItem;

namespace kv {

class Workbook;

namespace Ui {
class SurveyEntryWindow;
}

class SurveyEntryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyEntryWindow(QWidget *parent = nullptr);
    ~SurveyEntryWindow() override;

    bool AddMode() const { return m_addMode; }
    bool EditMode() const { return m_editMode; }
    int LoadedSerial() const { return m_loadedSerial; }

    // Commands, as the buttons run them.
    void add();                             // CMDZJ
    void modify();                          // CMDXG
    bool save();                            // CMDBC
    void remove();                          // CMDSC
    bool exportExcel();                     // CMDEXCELOUT
    bool importExcel();                     // cmdExcelIN
    void selectNode(QTreeWidgetItem *item); // a click on a tree node

    // The template the Excel exchange is laid out by, and where its item rows start.
    static QString excelTemplateName() { return QStringLiteral("Korvath数量统计表E.cll"); }
    static constexpr int FirstItemRow = 3;

private:
    struct Field
    {
        QLineEdit *edit;
        QString column;
        QString caption; // the caption without the colon, used by the messages
    };

    void setUpFields();
    void connectCommands();
    void buildTree();
    void showListWithoutSelection();
    void loadItem(const QString &unitCode, const QString &flag, int serial);
    void clearFields();
    void lockFields(bool locked);
    bool validate(qint16 *serial);
    bool isDuplicate(int serial);
    QTreeWidgetItem *findNode(const QString &key) const;
    QString selectedKey() const;
    bool writeItemsToWorkbook(Workbook &book);
    bool importRows(Workbook &book, QString *message);

    std::unique_ptr<Ui::SurveyEntryWindow> m_ui;
    QList<Field> m_fields; // the quantities and funds, in the order of validation
    Workbook *m_cell;
    bool m_addMode = false;
    bool m_editMode = false;
    int m_loadedSerial = -1;
};

// The 16-bit serial of an item code typed as text; false when it is not a whole number in -32768..32767.
bool ParseItemSerial(const QString &text, qint16 *serial);

} // namespace kv
