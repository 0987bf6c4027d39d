/*
 * Dialog that picks a workbook and imports its review results into the current session year.
 * selectFile only fills the path field. importFile runs ImportReviewResultsFile with progress
 * shown on pb1, reports its message and keeps the result for result().
 */
#include "review/ReviewImportWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "reports/ProgressBarProgress.h"
#include "widgets/FormIcon.h"

#include "ui_ReviewImportWindow.h"

namespace kv {

ReviewImportWindow::ReviewImportWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReviewImportWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    connect(m_ui->cmdSelFile, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(m_ui->cmdOk, &QPushButton::clicked, this, [this] { importFile(); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ReviewImportWindow::~ReviewImportWindow() = default;

// The picker starts in the OUTFILE home folder; a cancelled pick keeps the previous path.
void ReviewImportWindow::selectFile()
{
    const QString path =
        Interaction::instance()->openFileName(QStringLiteral("选择导入文件"), HomePath(QStringLiteral("OUTFILE")),
                                              QStringLiteral("EXCEL文件 (*.xls *.xlsx)"));
    if (!path.isEmpty())
        m_ui->txtFilePath->setText(path);
}

// A blank path stops before any import. cmdOk is disabled during the run so it cannot start twice,
// and the message is shown at level 1 on success and 0 on failure.
bool ReviewImportWindow::importFile()
{
    const QString path = m_ui->txtFilePath->text().trimmed();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("请选择导入文件"), 0);
        return false;
    }
    m_ui->cmdOk->setEnabled(false);
    m_result = ImportReviewResultsFile(path, Session().CurrentYear, ProgressOfBar(m_ui->pb1));
    m_ui->cmdOk->setEnabled(true);
    ShowMessage(m_result.message, m_result.ok ? 1 : 0);
    return m_result.ok;
}

} // namespace kv
