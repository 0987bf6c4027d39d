#pragma once
// What the two upload windows share: the path field with its browse button, the checks of the path (extension,
// write test, folder creation, overwrite question, read-only file), the control-number check, progress and
// status, and the writing of the package.
#include <QDialog>

#include <memory>

namespace kv {

namespace Ui {
class UploadWindowBase;
}

class PackageWriter;
class Workbook;

class UploadWindowBase : public QDialog
{
    Q_OBJECT

public:
    ~UploadWindowBase() override;

    QString filePath() const;
    void setFilePath(const QString &path);
    QString statusText(int panel = 0) const;

protected:
    UploadWindowBase(const QString &objectName, const QString &caption, const QString &extension, QWidget *parent);

    // The checks made before the path is looked at (the survey-link check of project reporting).
    virtual bool checkBeforePath() { return true; }
    // After the checks, before anything is written: last questions; false ends the click (with its own message).
    virtual bool confirmBeforeWriting() { return true; }
    // Fills the workbook; false with the writer's error when a query failed.
    virtual bool buildPackage(PackageWriter &writer) = 0;
    virtual QString memberName() const = 0;
    // After the package is written: the message, and whether the window closes.
    virtual void finished() = 0;

    void setStatus(const QString &text);
    void setProgress(int value);
    Workbook &workbook() { return *m_workbook; }

private:
    void browse();
    void confirm();
    bool checkPath();
    void setBusy(bool busy);

    std::unique_ptr<Ui::UploadWindowBase> m_ui;
    QString m_extension; // "ws" or "wz"
    Workbook *m_workbook;
};

} // namespace kv
