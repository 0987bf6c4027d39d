#include "exchange/CollectionWindow.h"

#include "core/Database.h"
#include "core/Session.h"

#include <QComboBox>
#include <QLabel>

namespace kv {

CollectionWindow::CollectionWindow(QWidget *parent)
    : CollectionWindowBase(PackageKind::Upward, QStringLiteral("frm_数据收集"), QStringLiteral("数据收集"),
                           QStringLiteral("cmdOk"), parent)
{
    auto *label = new QLabel(QStringLiteral("选择年度："), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("CobYear"));
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select * from tblnd")))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            m_year->addItem(rs.text(QStringLiteral("DQND")));
    m_year->setCurrentIndex(m_year->findText(Session().CurrentYear));
    addExtraRow(label, m_year);
}

QString CollectionWindow::chosenYear() const
{
    return m_year->currentText();
}

void CollectionWindow::yearMerged(const QString &year)
{
    const int index = m_year->findText(year);
    if (index >= 0)
        m_year->setCurrentIndex(index);
}

} // namespace kv
