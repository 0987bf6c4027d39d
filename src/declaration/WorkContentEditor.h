#pragma once
// frm_抢救工作内容 (and its twin frm_抢救内容修改): the full work-content text of one project. Without an identifier
// the editor only hands the text back (确认); with one it reads and writes the note itself (保存). The project
// windows open it by name and use the invokable methods.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class WorkContentEditor;
}

class WorkContentEditor : public QDialog
{
    Q_OBJECT
public:
    explicit WorkContentEditor(QWidget *parent = nullptr);
    ~WorkContentEditor() override;

    // The text to start from.
    Q_INVOKABLE void setGZNR(const QString &text);
    // The text handed back: the edited text once the window was accepted, otherwise the text passed in.
    Q_INVOKABLE QString getGZNR() const { return m_result; }
    Q_INVOKABLE void setReadOnly(bool readOnly);
    // The unit and year the note belongs to (default: the logged-in unit and the current year).
    Q_INVOKABLE void setDWBM(const QString &unitCode);
    Q_INVOKABLE void setYear(const QString &year);
    // The identifier of the note in tblbz{year}; once set the editor saves the text itself.
    Q_INVOKABLE void setBM(const QString &id);

    bool isChanged() const { return m_changed; }
    bool savesItself() const { return m_id > 0; }

    void confirm();         // CMDBC
    void reject() override; // 退出, Esc and the close box

private:
    void reload();
    void setTextQuietly(const QString &text);
    bool saveNote();

    std::unique_ptr<Ui::WorkContentEditor> m_ui;
    QString m_unit;
    QString m_year;
    qint64 m_id = 0;
    QString m_result;
    bool m_changed = false;
    bool m_readOnly = false;
};

} // namespace kv
