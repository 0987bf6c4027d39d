#pragma once
// The common part of the report windows: a filled sheet (`CellMain`), the year list, the choice of divisions or
// of a unit, the query, preview, print, Excel export and colour buttons. A window lays out its own form, hands
// its controls to setupReport() and implements fill(); everything else it inherits.
//
// The sheet never shows a raw template: the template is shown with its placeholders cleared until the first
// query, and again after a query that failed (the failure is shown as a kind-0 message and in the status text).
#include "reports/ReportProgress.h"
#include "reports/ReportTemplate.h"

#include <QDialog>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace kv {

class SheetView;
class Workbook;

class ReportWindowBase : public QDialog
{
    Q_OBJECT

public:
    // The controls of the window's form; any but `sheet` may be null when the window has no such control.
    struct Controls
    {
        SheetView *sheet = nullptr;             // CellMain
        QComboBox *years = nullptr;             // year list (cmbNF, comYear, CobYear)
        QLineEdit *choice = nullptr;            // shows the chosen divisions or unit (TXTDWBM)
        QAbstractButton *choose = nullptr;      // CMDDWBM "选择"
        QAbstractButton *query = nullptr;       // CmdOk "查询(&O)"
        QAbstractButton *colour = nullptr;      // cmdColor "设置颜色"
        QAbstractButton *preview = nullptr;     // cmdYL "预览"
        QAbstractButton *print = nullptr;       // cmdPrint "打印"
        QAbstractButton *exportExcel = nullptr; // CMDEXCELOUT "Excel转出"
        QAbstractButton *exit = nullptr;        // CMDTC "退出"
        QProgressBar *progress = nullptr;       // ProgressBar1
        QLabel *status = nullptr;               // first panel of the status bar
    };

    // What CMDDWBM chooses.
    enum class Choice
    {
        None,      // nothing to choose (the window reports on the logged-in unit, or the template lists its own)
        Divisions, // several divisions with the division picker; the query button fills
        Unit,      // one unit with the unit picker; the table is filled again at once
    };

    ~ReportWindowBase() override;

    // The window's caption and template (a store name such as "Korvath数量统计表.cll"); setting the template
    // shows it without placeholders.
    // Invocable: the management main window sets them by name before it shows a report window.
    Q_INVOKABLE void setTitleCaption(const QString &caption);
    Q_INVOKABLE virtual void setTitleCllName(const QString &templateName);
    QString templateName() const { return m_templateName; }

    // The chosen year: the year list's, or the current report year when the window has none.
    QString year() const;
    // The chosen divisions or unit, as the pickers return them (comma-separated, same order).
    void setChoice(const QString &codes, const QString &names);
    QStringList choiceCodes() const { return m_codes; }
    QStringList choiceNames() const { return m_names; }

    void choose();       // CMDDWBM
    bool query();        // CmdOk: false when a precondition is missing or the fill failed
    void chooseColour(); // cmdColor
    bool preview();      // cmdYL
    bool print();        // cmdPrint
    bool exportExcel();  // CMDEXCELOUT
    bool isFilled() const { return m_filled; }

    Workbook &workbook() const;
    SheetView *sheetView() const { return m_controls.sheet; }

protected:
    explicit ReportWindowBase(QWidget *parent = nullptr);

    // Connects the controls, sets the icon and loads the year list. Call once, after setupUi().
    void setupReport(const Controls &controls, Choice choice);

    // Fills the workbook for year() and the choice, reporting progress; false with `error` (a text for the
    // user) when a statement failed. The window's own fields (filters, states) are read here.
    virtual bool fill(const ReportProgress &progress, QString *error) = 0;
    // The message of the first precondition a query lacks, or "": by default a year ("请选择待查询年度") when
    // the window has a year list, then the divisions ("请选择待查询行政区划") when it chooses divisions.
    virtual QString missingPrecondition() const;

    // Settings of the window (defaults in brackets).
    void setTemplateStyle(TemplateStyle style) { m_style = style; }      // [Statistical]
    void setOrientationFlag(int flag) { m_orientation = flag; }          // [1: landscape]
    void setExportFileName(const QString &name) { m_exportName = name; } // [caption + ".xlsx"] in OUTFILE
    void setExportAllSheets(bool all) { m_exportAllSheets = all; }       // [false: the sheet shown]
    void setColourNumber(int number) { m_colourNumber = number; }        // [1] key of [cellColor] cmdColor sets
    void setQueryStatus(const QString &busy, const QString &done)        // [none] status texts around a query
    {
        m_busyText = busy;
        m_doneText = done;
    }
    // The year list: the years of tblnd up to the current report year whose tables exist, the current one
    // selected. Called by setupReport(); again after the year tables changed.
    void loadYears();
    // The template again, with every placeholder cleared.
    void showTemplate();

private:
    void setStatus(const QString &text);

    Controls m_controls;
    Choice m_choice = Choice::None;
    TemplateStyle m_style = TemplateStyle::Statistical;
    QString m_templateName;
    QStringList m_codes;
    QStringList m_names;
    QString m_exportName;
    QString m_busyText;
    QString m_doneText;
    int m_orientation = 1;
    int m_colourNumber = 1;
    bool m_exportAllSheets = false;
    bool m_filled = false;
};

} // namespace kv
