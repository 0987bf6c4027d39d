#pragma once
// frm_修改其他: corrects the name, kind, short work content and approved central funds of one project. The caller
// names the project with setProject() before showing the window.
#include "declaration/OtherChange.h"

#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class OtherChangeWindow;
}

class OtherChangeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OtherChangeWindow(QWidget *parent = nullptr);
    ~OtherChangeWindow() override;

    // The project by its unit, rescue/protection flag and serial; loads its attributes.
    Q_INVOKABLE void setProject(const QString &unitCode, const QString &flag, qint64 serial);
    bool isLoaded() const { return m_attributes.found; }

    bool confirm();     // cmdOk
    void editContent(); // Command1: the project's full work content

private:
    std::unique_ptr<Ui::OtherChangeWindow> m_ui;
    ProjectRef m_project;
    ProjectAttributes m_attributes;
};

} // namespace kv
