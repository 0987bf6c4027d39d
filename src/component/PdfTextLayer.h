#pragma once
// Mends the text layer of a PDF that Qt wrote, so that searching and copying find the characters drawn.
//
// Qt's PDF writer tells each glyph's character from the font's character map, taking the lowest code point
// that maps to the glyph. CJK fonts draw a Kangxi radical and its ideograph with one glyph (目 and U+2F6C ⽬),
// so 目, 小, 一 and many more come out of the text layer as radicals. This rewrites each ToUnicode map to give
// the ideograph instead and moves the cross-reference offsets after it.
#include <QByteArray>
#include <QString>

namespace kv {

// The ideograph a radical code point stands for in `fontFamily` (the one drawn with the same glyph), or the
// code point itself when it is no radical or the font has none.
char32_t IdeographForRadical(char32_t codePoint, const QString &fontFamily);
// The PDF with its ToUnicode maps mended; the input itself when nothing needed mending or it cannot be read.
QByteArray MendPdfTextLayer(const QByteArray &pdf, const QString &fontFamily);

} // namespace kv
