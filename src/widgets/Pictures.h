#pragma once
// The survey windows' pictures come from the installation's pic/ folder: an SVG drawing is rendered at the size
// asked for, a raster picture is scaled to it.
#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;

namespace kv {

// `baseName` without extension ("splash", "bg", "btn_xmtb"): pic/<baseName>.svg, else .png, else .jpg.
// A null pixmap when none exists. An invalid `size` uses the picture's own size.
QPixmap LoadPicture(const QString &baseName, const QSize &size = QSize());
// The picture filling `size` with its proportions kept: scaled until it covers the size, the overhang cut off at
// the right and bottom (backgrounds).
QPixmap LoadCoverPicture(const QString &baseName, const QSize &size);
// The title of the survey system shown in captions and pictures.
QString SurveySystemTitle();
// Shows the picture in `label` at `size`, or the system title when the installation has no such picture.
void ShowPictureOrTitle(QLabel *label, const QString &baseName, const QSize &size);

} // namespace kv
