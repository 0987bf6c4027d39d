#pragma once
// A picture that acts as a button: shows its highlighted picture while the mouse is over it and emits clicked().
// Without its pictures in the installation it shows its tool tip as text in a box, still a usable button.
#include <QLabel>
#include <QPixmap>

namespace kv {

class PictureButton : public QLabel
{
    Q_OBJECT
    // Base name of the pictures under pic/ ("btn_xmtb"); "<name>_hover" is the highlighted one.
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
public:
    explicit PictureButton(QWidget *parent = nullptr);
    QString picture() const { return m_picture; }
    void setPicture(const QString &pictureName);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_picture;
    QPixmap m_normal;
    QPixmap m_hover;
    bool m_highlighted = false;
};

} // namespace kv
