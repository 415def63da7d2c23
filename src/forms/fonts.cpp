#include "fonts.h"

#include "units.h"

#include <QImage>

namespace forms {

void installFontSubstitutes()
{
    // A Ming face with half-width Latin letters and 12-pixel lines at 9 pt, so captions
    // break where they were laid out to break.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
    // A heavy black sans face: Noto Sans CJK, at the weight makeFont gives it.
    QFont::insertSubstitution(QStringLiteral("方正大黑简体"), QStringLiteral("Noto Sans CJK SC"));
}

QFont makeFont(const FontRecord& record)
{
    QFont font(QString::fromUtf8(record.face));
    font.setPixelSize(fontPixels(record.points));
    font.setWeight(record.weight >= 700 ? QFont::Bold : QFont::Normal);
    // That face is black at every stored weight. Asking for black gets the heaviest weight of
    // its substitute that is installed: Bold from fonts-noto-cjk, Black where the extra weights
    // (fonts-noto-cjk-extra) are there too.
    if (qstrcmp(record.face, "方正大黑简体") == 0)
        font.setWeight(QFont::Black);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // The Ming face comes with hand-tuned bitmaps at these sizes, drawn crisp as the desktop
    // drew them; smoothing would only blur them.
    if (qstrcmp(record.face, "宋体") == 0)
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
