/*
 * Builds the report's fonts in pixels for one vertical resolution, so their size does not depend
 * on the resolution of the device they are drawn on. The constructor makes each with Make, which
 * takes its size from PixelHeight.
 */
#include "print/reportfonts.h"

#include <QStringList>

namespace {

struct FaceMapping {
    const char16_t* face;
    const char16_t* installed;
    QFont::StyleHint generic;
};

const FaceMapping kFaces[] = {
    {u"Arial", u"Liberation Sans", QFont::SansSerif},
    {u"Times New Roman", u"Liberation Serif", QFont::Serif},
};

} // namespace

int CReportFonts::PixelHeight(int points, int verticalResolution) {
    const long long product = static_cast<long long>(points) * verticalResolution;
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points at 300 give 3036 / 72 = 42,
    // not 41.
    return static_cast<int>((product + 36) / 72);
}

QFont CReportFonts::Make(const QString& face, int points, int verticalResolution, int weight,
                         bool italic) {
    QFont font;
    QStringList families{face};
    for (const FaceMapping& m : kFaces) {
        // A face missing from kFaces keeps its own name as the only family and gets no style hint.
        if (face == QStringView(m.face)) {
            families = QStringList{QString::fromUtf16(m.installed), face};
            font.setStyleHint(m.generic, QFont::PreferQuality);
        }
    }
    font.setFamilies(families);
    font.setPixelSize(std::max(1, PixelHeight(points, verticalResolution)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setKerning(false);
    return font;
}

CReportFonts::CReportFonts(int vres)
    : title(Make(QStringLiteral("Arial"), 24, vres, 700, false)),
      date(Make(QStringLiteral("Arial"), 16, vres, 700, false)),
      line(Make(QStringLiteral("Times New Roman"), 12, vres, 700, false)),
      recurrence(Make(QStringLiteral("Times New Roman"), 10, vres, 700, true)),
      notes(Make(QStringLiteral("Times New Roman"), 10, vres, 400, false)) {}
