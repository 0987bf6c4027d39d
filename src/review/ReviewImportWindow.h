#pragma once
// frm_导入审核结果: picks a review-results workbook and writes its central results into the projects.
#include "review/ReviewResultsImport.h"

#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class ReviewImportWindow;
}

class ReviewImportWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ReviewImportWindow(QWidget *parent = nullptr);
    ~ReviewImportWindow() override;

    void selectFile(); // cmdSelFile
    bool importFile(); // cmdOk
    const ReviewImportResult &result() const { return m_result; }

private:
    std::unique_ptr<Ui::ReviewImportWindow> m_ui;
    ReviewImportResult m_result;
};

} // namespace kv
