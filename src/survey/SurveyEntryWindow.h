#pragma once
// frm_Tamsel录入: a filling unit records its survey items (tblxm of the survey database) and exchanges the list
// with an Excel workbook.
#include "widgets/EntryWindowBase.h"

#include <memory>

namespace kv {

class Workbook;

namespace Ui {
class SurveyEntryWindow;
}

class SurveyEntryWindow : public EntryWindowBase
{
    Q_OBJECT
public:
    explicit SurveyEntryWindow(QWidget *parent = nullptr);
    ~SurveyEntryWindow() override;

    // The serial of the item the fields show; -1 while adding or on the root.
    int LoadedSerial() const;

    bool exportExcel(); // CMDEXCELOUT
    bool importExcel(); // cmdExcelIN

    // The item's fields in the order of validation and of the workbook's columns 1 to 9.
    static FieldTable itemFields();
    // The template the Excel exchange is laid out by, and where its item rows start.
    static QString excelTemplateName() { return QStringLiteral("Korvath数量统计表E.cll"); }
    static constexpr int FirstItemRow = 3;

protected:
    void fillTree(QTreeWidgetItem *root) override;
    void completeRecord(Record &record) const override;
    QString describeRecord() const override;

private:
    bool isDuplicate(const FieldTexts &texts) const;
    bool writeItemsToWorkbook(Workbook &book);
    bool importRows(Workbook &book, QString *message);

    std::unique_ptr<Ui::SurveyEntryWindow> m_ui;
    Workbook *m_cell;
};

} // namespace kv
