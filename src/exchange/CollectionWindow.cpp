/*
 * Upward collection window. It sets up a year combo on the base window's extra area, fills it from
 * tblnd and selects the session's current year. The base reads the combo through chosenYear().
 * After a run, the base calls yearMerged() for each merged year, so the combo ends on a year that
 * was merged.
 */
#include "exchange/CollectionWindow.h"

#include "core/Database.h"
#include "core/Session.h"
#include "ui_CollectionWindow.h"

namespace kv {

CollectionWindow::CollectionWindow(QWidget *parent)
    : CollectionWindowBase(PackageKind::Upward, QStringLiteral("frm_数据收集"), QStringLiteral("数据收集"),
                           QStringLiteral("cmdOk"), parent),
      m_yearUi(std::make_unique<Ui::CollectionWindow>())
{
    m_yearUi->setupUi(extraArea());
    // Puts the year combo right after the folder tree in the tab order.
    followFolderTree(m_yearUi->CobYear);
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select * from tblnd")))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            m_yearUi->CobYear->addItem(rs.text(QStringLiteral("DQND")));
    // findText gives -1 when the current year is not in tblnd, which leaves the combo with no
    // current item and chosenYear() empty.
    m_yearUi->CobYear->setCurrentIndex(m_yearUi->CobYear->findText(Session().CurrentYear));
}

CollectionWindow::~CollectionWindow() = default;

QString CollectionWindow::chosenYear() const
{
    return m_yearUi->CobYear->currentText();
}

void CollectionWindow::yearMerged(const QString &year)
{
    // A year the combo does not list is ignored, and the current choice stays.
    const int index = m_yearUi->CobYear->findText(year);
    if (index >= 0)
        m_yearUi->CobYear->setCurrentIndex(index);
}

} // namespace kv
