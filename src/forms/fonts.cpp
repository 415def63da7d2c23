#include "fonts.h"

#include "units.h"

namespace forms {

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")});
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
    return font;
}

int linePitch(const QFont& font)
{
    return font.pixelSize();
}

} // namespace forms
