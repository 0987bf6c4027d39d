#pragma once
// Sys_切换年度 lists the report years and switches, adds and deletes them; sys_新增报表年度 adds one.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class YearsWindow;
class AddYearWindow;
} // namespace Ui

class Workbook;

class YearsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit YearsWindow(QWidget *parent = nullptr);
    ~YearsWindow() override;

    // The year of the selected grid row; empty when no year row is selected.
    QString selectedYear() const;
    // CmdYes / a double click on a year row: true when the year was switched (the window then closes).
    bool switchYear();
    bool deleteYear();
    void addYear();
    void showYears();

private:
    std::unique_ptr<Ui::YearsWindow> m_ui;
    std::unique_ptr<Workbook> m_grid;
};

class AddYearWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddYearWindow(QWidget *parent = nullptr);
    ~AddYearWindow() override;
    // True after a year was added.
    bool YearAdded = false;
    // Command1: the checks, then the year script.
    bool confirm();

private:
    std::unique_ptr<Ui::AddYearWindow> m_ui;
};

} // namespace kv
