/*
 * Configures CollectionWindowBase for survey packages with this window's object name, caption and
 * confirm button name.
 */
#include "exchange/SurveyCollectionWindow.h"

namespace kv {

SurveyCollectionWindow::SurveyCollectionWindow(QWidget *parent)
    : CollectionWindowBase(PackageKind::Survey, QStringLiteral("frm_Tamsel收集"), QStringLiteral("Tamsel收集"),
                           QStringLiteral("cmdOK"), parent)
{
}

} // namespace kv
