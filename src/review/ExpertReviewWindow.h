#pragma once
// frm_专家审核: the units in a tree, the project list of the picked unit at the reviewer's level, the details
// and history of the current project; a double click opens the review of a project.
#include "reports/ReportWindowBase.h"
#include "review/ReviewDetails.h"
#include "review/ReviewList.h"
#include "review/ReviewStore.h"

#include <memory>

class QAction;
class QTreeWidgetItem;

namespace kv {

namespace Ui {
class ExpertReviewWindow;
}

class ExpertReviewWindow : public ReportWindowBase
{
    Q_OBJECT

public:
    explicit ExpertReviewWindow(QWidget *parent = nullptr);
    ~ExpertReviewWindow() override;

    ReviewKind kind() const { return m_kind; }
    ReviewListMode mode() const { return m_mode; }
    const ReviewListLayout &listLayout() const { return m_layout; }

    // The unit whose projects are listed ("" for every unit) and the list mode; both fill the list again.
    void showUnit(const QString &unitCode);
    void setMode(ReviewListMode mode);
    // The project of a list row, or an empty key when the row is none.
    ProjectKey projectAt(int row) const;
    // Single click: the details of the row's project. Double click: its review.
    void showDetails(int row);
    bool openReview(int row);
    bool exportReview();  // mnu_Excel
    bool printReview();   // mnu_print
    void importResults(); // mnu_ImportExcel

protected:
    bool fill(const ReportProgress &progress, QString *error) override;
    QString missingPrecondition() const override { return {}; }
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu();
    void buildTree();
    void updateRow(int row, const ReviewInput &saved);

    std::unique_ptr<Ui::ExpertReviewWindow> m_ui;
    ReviewKind m_kind = ReviewKind::None;
    ReviewListMode m_mode = ReviewListMode::All;
    QString m_unitCode;
    ReviewListLayout m_layout;
    QAction *m_importAction = nullptr;
    bool m_showReason = false;
    ProjectKey m_current;
};

} // namespace kv
