/*
 * Loads named pictures from the installation's pic folder, preferring an SVG rendered at the
 * requested size over a PNG or JPG scaled to it. LoadCoverPicture builds on LoadPicture to fill an
 * area without distortion. ShowPictureOrTitle falls back to the system title text when no picture
 * exists.
 */
#include "widgets/Pictures.h"

#include "core/Settings.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace kv {

QPixmap LoadPicture(const QString &baseName, const QSize &size)
{
    const QString svg = HomePath(QStringLiteral("pic/") + baseName + QStringLiteral(".svg"));
    if (QFileInfo::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            // A null or empty size renders at the drawing's default size; the drawing is rendered
            // over the whole pixmap, so it takes the target's shape.
            const QSize target = size.isValid() && !size.isEmpty() ? size : renderer.defaultSize();
            QPixmap pixmap(target);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            return pixmap;
        }
    }
    // An SVG that exists but does not parse falls through to the raster files.
    for (const char *ext : {".png", ".jpg"}) {
        const QString path = HomePath(QStringLiteral("pic/") + baseName + QLatin1String(ext));
        QPixmap pixmap(path);
        if (!pixmap.isNull())
            return size.isValid() && !size.isEmpty()
                       ? pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       : pixmap;
    }
    return {};
}

QPixmap LoadCoverPicture(const QString &baseName, const QSize &size)
{
    const QPixmap natural = LoadPicture(baseName);
    // An empty size returns the picture uncut at its own size.
    if (natural.isNull() || size.isEmpty())
        return natural;
    // The larger ratio makes both sides cover the target: a 400x300 picture for 800x800 gives
    // max(2, 2.67), a size of 1067x800, and the copy keeps its left 800 columns.
    const double scale = qMax(double(size.width()) / natural.width(), double(size.height()) / natural.height());
    const QSize scaled(qCeil(natural.width() * scale), qCeil(natural.height() * scale));
    return LoadPicture(baseName, scaled).copy(QRect(QPoint(0, 0), size));
}

QString SurveySystemTitle()
{
    return QStringLiteral("Korvath重点档案抢救清查系统");
}

void ShowPictureOrTitle(QLabel *label, const QString &baseName, const QSize &size)
{
    const QPixmap picture = LoadPicture(baseName, size);
    if (!picture.isNull())
        label->setPixmap(picture);
    else
        label->setText(SurveySystemTitle());
}

} // namespace kv
