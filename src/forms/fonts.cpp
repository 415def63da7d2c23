#include "fonts.h"

#include "units.h"

#include <QImage>
#include <QStringList>

#include <array>

namespace forms {

namespace {

// The Windows faces the records name, what Debian gives in their place, and how they are drawn.
struct Face {
    const char* name;
    QStringList substitutes;
    // The weight asked of the substitute whatever the stored one, or 0 to keep the stored one.
    int weight;
    bool smoothed;
};

const std::array<Face, 2>& faces()
{
    static const std::array<Face, 2> table{{
        // A Ming face with half-width Latin letters and 12-pixel lines at 9 pt, so captions
        // break where they were laid out to break. It comes with hand-tuned bitmaps at these
        // sizes, drawn crisp as the desktop drew them; smoothing would only blur them.
        {"宋体", {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")}, 0, false},
        // A heavy black sans face, black at every stored weight. Asking for black gets the
        // heaviest weight of its substitute that is installed: Bold from fonts-noto-cjk, Black
        // where the extra weights (fonts-noto-cjk-extra) are there too.
        {"方正大黑简体", {QStringLiteral("Noto Sans CJK SC")}, QFont::Black, true},
    }};
    return table;
}

const Face* faceNamed(const char* name)
{
    for (const Face& face : faces()) {
        if (qstrcmp(face.name, name) == 0)
            return &face;
    }
    return nullptr;
}

} // namespace

void installFontSubstitutes()
{
    for (const Face& face : faces())
        QFont::insertSubstitutions(QString::fromUtf8(face.name), face.substitutes);
}

QFont makeFont(const FontRecord& record)
{
    QFont font(QString::fromUtf8(record.face));
    font.setPixelSize(fontPixels(record.points));
    const Face* face = faceNamed(record.face);
    if (face && face->weight)
        font.setWeight(QFont::Weight(face->weight));
    else
        font.setWeight(record.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (face && !face->smoothed)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int linePitch(const QFont& font)
{
    return font.pixelSize();
}

QBrush textBrush(const QColor& color, const QFont& font)
{
    if (!(font.styleStrategy() & QFont::NoAntialias))
        return color;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(color);
    QBrush brush(pixel);
    brush.setColor(color); // for whoever asks the brush for its colour
    return brush;
}

} // namespace forms
