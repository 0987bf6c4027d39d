#pragma once
// frm_Tamsel汇总表: the quantity statistics table of the survey for chosen divisions and a year, with preview,
// print and Excel export.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

class SheetView;
class Workbook;

class SurveyStatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyStatisticsWindow(QWidget *parent = nullptr);

    void setTitleCaption(const QString &caption);
    void setTitleCllName(const QString &templateName);

    // The chosen divisions, as the picker returned them (comma-separated, same order).
    void setDivisions(const QString &codes, const QString &names);
    QStringList divisionCodes() const { return m_codes; }

    void chooseDivisions(); // CMDDWBM
    bool query();           // CmdOk
    void chooseColour();    // cmdColor
    void preview();         // cmdYL
    void print();           // cmdPrint
    bool exportExcel();     // CMDEXCELOUT

    Workbook &workbook() const;
    SheetView *sheetView() const { return m_view; }

private:
    void openTemplate();

    QLineEdit *m_division;
    QComboBox *m_year;
    QLineEdit *m_serial;
    QLineEdit *m_name;
    QPushButton *m_query;
    SheetView *m_view;
    QProgressBar *m_progress;
    QLabel *m_status;
    QString m_templateName = QStringLiteral("Korvath数量统计表.cll");
    QStringList m_codes;
    QStringList m_names;
};

} // namespace kv
