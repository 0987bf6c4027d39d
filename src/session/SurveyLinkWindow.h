#pragma once
// frm_管理系统项目与清查项目历史年数据关联: links the rescue projects of earlier years to the survey items of their
// unit.
#include "session/SurveyLinks.h"

#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class SurveyLinkWindow;
}

class Workbook;

class SurveyLinkWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyLinkWindow(QWidget *parent = nullptr);
    ~SurveyLinkWindow() override;

    Q_INVOKABLE void setTitleCaption(const QString &caption);
    // The template of the printed list; the grid itself is built here.
    Q_INVOKABLE void setTitleCllName(const QString &name) { m_templateName = name; }

    // Shows the projects of the unit in the chosen year.
    void showUnit(const QString &unitCode);
    QString shownUnit() const { return m_unit; }
    // The rows as the grid holds them now.
    QList<SurveyLinkRow> rows() const;
    // cmdOK: the checks, then every row's link in one transaction.
    bool confirm();

private:
    void showRows();
    void fillUnitTree();

    std::unique_ptr<Ui::SurveyLinkWindow> m_ui;
    std::unique_ptr<Workbook> m_grid;
    QString m_unit;
    QString m_templateName;
    QList<SurveyLinkRow> m_rows;
};

} // namespace kv
