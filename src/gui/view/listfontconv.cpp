/*
 * Converts between a list's stored font record and QFont, field by field, with missing stored
 * values leaving the base font's in place.
 */
#include "view/listfontconv.h"

#include "document/listfont.h"

#include <QFontDatabase>

#include <algorithm>
#include <cstdlib>

QFont ToQFont(const CListFont& stored, const QFont& base) {
    QFont f = base;
    const QString face = stored.FaceName();
    if (!face.isEmpty() && QFontDatabase::hasFamily(face))
        f.setFamily(face);
    // The sign is dropped and 6 is the least: -13 gives 13 pixels, -4 gives 6.
    if (stored.height != 0)
        f.setPixelSize(std::max(6, std::abs(static_cast<int>(stored.height))));
    if (stored.weight > 0)
        f.setWeight(
            static_cast<QFont::Weight>(std::clamp(static_cast<int>(stored.weight), 100, 900)));
    f.setItalic(stored.italic != 0);
    f.setUnderline(stored.underline != 0);
    f.setStrikeOut(stored.strikeOut != 0);
    return f;
}

CListFont FromQFont(const QFont& font) {
    CListFont stored;
    stored.SetFaceName(font.family());
    // A font sized in points has no pixel size, so it is converted at 96 dpi: 10 points become 13
    // pixels, stored as -13.
    const int pixels =
        font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    stored.height = -pixels;
    stored.weight = static_cast<int32_t>(font.weight());
    stored.italic = font.italic() ? 1 : 0;
    stored.underline = font.underline() ? 1 : 0;
    stored.strikeOut = font.strikeOut() ? 1 : 0;
    return stored;
}
