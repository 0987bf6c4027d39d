#pragma once
// A picture that acts as a button: shows its highlighted picture while the mouse is over it and emits clicked().
#include <QLabel>
#include <QPixmap>

namespace kv {

class PictureButton : public QLabel
{
    Q_OBJECT
public:
    PictureButton(const QString &objectName, const QString &pictureName, const QString &toolTip,
                  QWidget *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_hover;
    bool m_highlighted = false;
};

} // namespace kv
