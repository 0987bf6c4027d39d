#pragma once
// frm_专家审核明细: the review result of one project at the reviewer's level: state, reason and approved
// amounts; also deletes the project or opens the correction of its other attributes.
#include "review/ReviewDetails.h"
#include "review/ReviewStore.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace kv {

namespace Ui {
class ReviewDetailWindow;
}

class ReviewDetailWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ReviewDetailWindow(QWidget *parent = nullptr);
    ~ReviewDetailWindow() override;

    // The level and the project; the fields show the project's current result at that level.
    void setReview(ReviewKind kind, const ProjectKey &project);

    bool confirm();       // cmdOk
    bool deleteProject(); // cmdSC
    void editOther();     // Command1

    // After a save: what was written (amount texts in the order of the level's amount columns).
    const ReviewInput &saved() const { return m_saved; }
    bool wasDeleted() const { return m_deleted; }

private:
    void fillStates();
    void fillReasons();
    QLineEdit *amountField(int index) const;

    std::unique_ptr<Ui::ReviewDetailWindow> m_ui;
    ReviewKind m_kind = ReviewKind::None;
    ProjectKey m_project;
    QList<ReviewState> m_states;
    ReviewInput m_saved;
    bool m_deleted = false;
};

} // namespace kv
