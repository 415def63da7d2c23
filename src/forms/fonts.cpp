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
    QFont::insertSubstitutions(QStringLiteral("方正大黑简体"),
                               {QStringLiteral("Noto Sans CJK SC Black"),
                                QStringLiteral("Noto Sans CJK SC")});
}

QFont makeFont(const FontRecord& record)
{
    QFont font(QString::fromUtf8(record.face));
    font.setPixelSize(fontPixels(record.points));
    font.setWeight(record.weight >= 700 ? QFont::Bold : QFont::Normal);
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
