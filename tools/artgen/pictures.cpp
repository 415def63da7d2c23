#include "pictures.h"

#include "dibwriter.h"
#include "motifs.h"
#include "quantize.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {
namespace {

using motifs::font;
using motifs::kCjkSansFamily;
using motifs::kCjkSerifFamily;
using motifs::kSansFamily;

QImage canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A disc measured on pixel centres: the same test decides what is painted
// and what the mask or alpha channel lets through.
struct Disc {
    QPointF centre;
    qreal radius;

    bool covers(int x, int y) const
    {
        const qreal dx = x + 0.5 - centre.x();
        const qreal dy = y + 0.5 - centre.y();
        return dx * dx + dy * dy <= radius * radius;
    }
};

// The launcher's code relies on these counts, so drifting artwork must fail loudly.
void requireTransparentCount(const char* what, qsizetype actual, qsizetype expected)
{
    if (actual != expected)
        qFatal("%s: %lld transparent pixels, expected %lld", what, (long long)actual,
               (long long)expected);
}

// ---- background.bmp -------------------------------------------------------

// The launcher stretches the 680x539 background over a 681x589 window and
// places its widgets in window pixels; where the artwork has to meet a widget
// the position is written in window pixels and mapped with these.
constexpr qreal pictureX(qreal windowX)
{
    return windowX * 680.0 / 681.0;
}
constexpr qreal pictureY(qreal windowY)
{
    return windowY * 539.0 / 589.0;
}

constexpr QPointF kHubCentre(455, 200);
constexpr qreal kHubRadius = 52;
constexpr qreal kTubeWidth = 30;

void paintBackdrop(QPainter& p, const QRectF& area)
{
    QRadialGradient glow(kHubCentre, 520, kHubCentre);
    glow.setColorAt(0.0, QColor(0x6c, 0xc8, 0x54));
    glow.setColorAt(0.35, QColor(0x37, 0x98, 0x3c));
    glow.setColorAt(0.75, QColor(0x1a, 0x63, 0x2a));
    glow.setColorAt(1.0, QColor(0x0d, 0x42, 0x1d));
    p.fillRect(area, glow);

    // Faint stage-light rays fanning out of the hub.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 230, 14));
    constexpr int rays = 18;
    for (int i = 0; i < rays; ++i) {
        const qreal a0 = 2 * M_PI * i / rays;
        const qreal a1 = a0 + M_PI / rays;
        QPolygonF wedge;
        wedge << kHubCentre << kHubCentre + QPointF(900 * std::cos(a0), 900 * std::sin(a0))
              << kHubCentre + QPointF(900 * std::cos(a1), 900 * std::sin(a1));
        p.drawPolygon(wedge);
    }
    p.restore();

    // The version caption is white and sits at the top left: shade that corner.
    QLinearGradient corner(QPointF(0, 0), QPointF(340, 160));
    corner.setColorAt(0.0, QColor(0, 20, 10, 150));
    corner.setColorAt(1.0, QColor(0, 20, 10, 0));
    p.fillRect(area, corner);

    // The captions at the lower right are magenta, white, yellow and red: keep
    // them on a calm, darker green.
    QLinearGradient floor(QPointF(0, pictureY(330)), QPointF(0, area.bottom()));
    floor.setColorAt(0.0, QColor(0, 25, 8, 0));
    floor.setColorAt(0.25, QColor(0, 25, 8, 95));
    floor.setColorAt(1.0, QColor(0, 25, 8, 150));
    p.fillRect(area, floor);

    // Thin dark-blue strip along the top edge.
    p.fillRect(QRectF(0, 0, area.width(), 5), QColor(0x0b, 0x1f, 0x5c));
    p.fillRect(QRectF(0, 5, area.width(), 1), QColor(0x2c, 0x52, 0xa8));
}

void paintTubes(QPainter& p)
{
    const QPointF h = kHubCentre;
    // Each pipe leaves the hub along one face's normal before bending away, and
    // keeps clear of the caption block at the lower right.
    const std::array<std::array<QPointF, 4>, 6> pipes = {{
        {h, h + QPointF(0, -90), QPointF(470, 50), QPointF(478, -40)},    // up
        {h, h + QPointF(104, -60), QPointF(620, 70), QPointF(720, 64)},   // up-right
        {h, h + QPointF(104, 60), QPointF(600, 300), QPointF(720, 296)},  // down-right
        {h, h + QPointF(0, 110), QPointF(330, 300), QPointF(230, 600)},   // down
        {h, h + QPointF(-104, 60), QPointF(180, 300), QPointF(-40, 300)}, // down-left
        {h, h + QPointF(-104, -60), QPointF(340, 60), QPointF(330, -40)}, // up-left
    }};
    for (const auto& pipe : pipes) {
        QPainterPath path(pipe[0]);
        path.cubicTo(pipe[1], pipe[2], pipe[3]);
        motifs::paintTube(p, path, kTubeWidth);
    }
    motifs::paintHub(p, h, kHubRadius);
}

void paintGameTitle(QPainter& p)
{
    const QFont f = font(kSansFamily, 58, true);
    const QFontMetricsF metrics(f);
    const QString title = QStringLiteral("TRIVO");
    qreal x = 16;
    const qreal baseline = 92;
    for (int i = 0; i < title.size(); ++i) {
        const QString letter = title.mid(i, 1);
        const qreal advance = metrics.horizontalAdvance(letter);
        // Alternate tilt and bounce so the title looks like it is dancing.
        QTransform t;
        t.translate(x + advance / 2, baseline - 20 - (i % 2) * 6);
        t.rotate(i % 2 ? 7 : -6);
        t.translate(-advance / 2, 20);
        const QPainterPath glyph = t.map(motifs::textPath(f, letter));

        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawPath(glyph.translated(3, 4));
        p.restore();

        const QColor c = motifs::letterColour(i);
        QLinearGradient g(0, baseline - 48, 0, baseline);
        g.setColorAt(0.0, c.lighter(150));
        g.setColorAt(1.0, c);
        motifs::paintOutlined(p, glyph, QColor(0x1c, 0x10, 0x30), Qt::white, 8);
        motifs::paintOutlined(p, glyph, g, QColor(0x1c, 0x10, 0x30), 2.5);
        x += advance - 2;
    }
    motifs::paintFlamingSeven(p, QRectF(x + 4, 28, 64, 70));
}

void paintMakerLogo(QPainter& p)
{
    // The diagonal line the launcher draws from window (224,184) to (304,216)
    // should cut through the lower part of these letters.
    const QRectF box(12, 122, 322, pictureY(202) - 122);
    QPainterPath logo = motifs::fitted(
        motifs::textPath(font(kSansFamily, 100, true, true), QStringLiteral("NOLVEX")), box);

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(logo.translated(4, 5));
    p.restore();

    QLinearGradient g(0, box.top(), 0, box.bottom());
    g.setColorAt(0.0, QColor(0xff, 0xd2, 0x5a));
    g.setColorAt(0.45, QColor(0xff, 0x92, 0x10));
    g.setColorAt(1.0, QColor(0xe8, 0x52, 0x00));
    motifs::paintOutlined(p, logo, Qt::NoBrush, QColor(0xff, 0xf4, 0xd8), 7);
    motifs::paintOutlined(p, logo, g, QColor(0x5a, 0x1c, 0x00), 3);
}

void paintTagline(QPainter& p)
{
    // The rectangle the launcher outlines from window y 216 crosses its lower part.
    QFont f = font(kSansFamily, 15, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const QPainterPath text = motifs::textPath(f, QStringLiteral("STEP INTO THE RHYTHM"));
    const QRectF bounds = text.boundingRect();
    const QPainterPath placed =
        text.translated(16 - bounds.left(), pictureY(219) - bounds.bottom());
    motifs::paintOutlined(p, placed, QColor(0xff, 0xfb, 0xe0), QColor(0x0c, 0x2a, 0x14), 3.5);
}

void paintNoticeBar(QPainter& p)
{
    // The news pane starts at window y 288 and is 385 wide: the bar ends right above it.
    const QRectF bar(0, 216, pictureX(385), pictureY(284) - 216);
    QLinearGradient yellow(0, bar.top(), 0, bar.bottom());
    yellow.setColorAt(0.0, QColor(0xff, 0xf8, 0x8a));
    yellow.setColorAt(0.5, QColor(0xff, 0xe4, 0x1e));
    yellow.setColorAt(1.0, QColor(0xf4, 0xc4, 0x00));
    p.fillRect(bar, QColor(0x18, 0xd0, 0xf0));
    p.fillRect(bar.adjusted(3, 3, -3, -3), yellow);

    // A blue tag with a pointed end carries the bar's heading.
    const QRectF tag(bar.left() + 6, bar.top() + 6, 92, bar.height() - 12);
    QPolygonF tagShape;
    tagShape << tag.topLeft() << QPointF(tag.right() - 10, tag.top())
             << QPointF(tag.right(), tag.center().y()) << QPointF(tag.right() - 10, tag.bottom())
             << tag.bottomLeft();
    QLinearGradient blue(0, tag.top(), 0, tag.bottom());
    blue.setColorAt(0.0, QColor(0x4a, 0x86, 0xf0));
    blue.setColorAt(1.0, QColor(0x12, 0x3c, 0xb8));
    p.save();
    p.setPen(QPen(QColor(0x0a, 0x22, 0x70), 1.5));
    p.setBrush(blue);
    p.drawPolygon(tagShape);
    p.restore();
    const QPainterPath heading =
        motifs::fitted(motifs::textPath(font(kCjkSansFamily, 40, true), QStringLiteral("游戏公告")),
                       tag.adjusted(6, 7, -14, -7));
    motifs::paintOutlined(p, heading, Qt::white, QColor(0x0a, 0x22, 0x70), 0);

    // The club's name, slanted like a quick brush stroke.
    QPainterPath name =
        motifs::textPath(font(kCjkSerifFamily, 60, true), QStringLiteral("云步星坊"));
    name = QTransform().shear(-0.18, 0).map(name);
    name = motifs::fitted(name, QRectF(tag.right() + 40, bar.top() + 5,
                                       bar.right() - tag.right() - 80, bar.height() - 10));
    motifs::paintOutlined(p, name, QColor(0xfa, 0xf4, 0xd0), QColor(0xfa, 0xf4, 0xd0), 4);
    motifs::paintOutlined(p, name, QColor(0xb0, 0x10, 0x18), QColor(0x5a, 0x04, 0x08), 1.2);
}

// ---- the game's icon, shared by kelvoran.ico and kelvora.png ---------------

QImage gameIcon(QSize size, const QStringList& letterRows)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    smooth(p);
    const QRectF box(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    motifs::paintGameLogo(p, box, letterRows);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool isClear(QRgb px)
{
    return qAlpha(px) < 128;
}

// Masked-out pixels stay black so the colour image does not tint what is behind.
QRgb solid(QRgb px)
{
    return isClear(px) ? qRgb(0, 0, 0) : (px | 0xff000000u);
}

} // namespace

QByteArray background()
{
    QImage image = canvas(680, 539, Qt::black);
    QPainter p(&image);
    smooth(p);
    paintBackdrop(p, image.rect());
    paintTubes(p);
    paintGameTitle(p);
    paintMakerLogo(p);
    paintTagline(p);
    paintNoticeBar(p);
    p.end();
    // Two zero bytes after the pixels, counted in biSizeImage, as the launcher's file has always
    // had.
    return dib::bmp24(image, 2);
}

QByteArray launcherIcon()
{
    // The directory entry has always said 32x32 with 32 colours although the
    // bitmap header says 48x48 with 256. Qt's ICO reader believes the entry: it
    // reads a 32x32 image in 32-byte rows and then a 32x32 mask straight from
    // the start of the pixel data. Readers that believe the bitmap header see
    // 48x48. The pixels are laid out so both get a proper logo: the first 1152
    // bytes are what Qt reads (its picture, then its mask), which is exactly
    // the bottom half of the 48x48 bitmap, masked out there; the top half of
    // the 48x48 bitmap holds a wide version of the logo.
    constexpr int side = 48;
    constexpr int qtSide = 32;
    constexpr int qtPixelBytes = qtSide * qtSide;
    constexpr int qtMaskRowBytes = qtSide / 8;
    constexpr int bannerRows = (qtPixelBytes + qtSide * qtMaskRowBytes) / side;
    static_assert((qtPixelBytes + qtSide * qtMaskRowBytes) % side == 0);

    const QImage square =
        gameIcon(QSize(qtSide, qtSide), {QStringLiteral("T"), QStringLiteral("V")});
    const QImage banner = gameIcon(QSize(side, bannerRows), {QStringLiteral("TV")});

    // One palette serves both pictures.
    QImage both = canvas(side, qtSide + bannerRows, Qt::black);
    for (int y = 0; y < qtSide; ++y) {
        for (int x = 0; x < qtSide; ++x)
            both.setPixel(x, y, solid(square.pixel(x, y)));
    }
    for (int y = 0; y < bannerRows; ++y) {
        for (int x = 0; x < side; ++x)
            both.setPixel(x, qtSide + y, solid(banner.pixel(x, y)));
    }
    const QImage indexed = quantize(both, 256);

    QImage bitmap(side, side, QImage::Format_Indexed8);
    bitmap.setColorTable(indexed.colorTable());
    bitmap.fill(0);
    dib::Mask transparent(side * side, true);
    // Byte n of the bottom-up pixel data is pixel (n % 48) of bitmap row 47 - n / 48.
    const auto putByte = [&bitmap](int offset, uint value) {
        bitmap.setPixel(offset % side, side - 1 - offset / side, value);
    };
    for (int y = 0; y < qtSide; ++y) {
        for (int x = 0; x < qtSide; ++x)
            putByte((qtSide - 1 - y) * qtSide + x, uint(indexed.pixelIndex(x, y)));
        for (int b = 0; b < qtMaskRowBytes; ++b) {
            uint bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (isClear(square.pixel(b * 8 + bit, y)))
                    bits |= 0x80u >> bit;
            }
            putByte(qtPixelBytes + (qtSide - 1 - y) * qtMaskRowBytes + b, bits);
        }
    }
    for (int y = 0; y < bannerRows; ++y) {
        for (int x = 0; x < side; ++x) {
            bitmap.setPixel(x, y, uint(indexed.pixelIndex(x, qtSide + y)));
            transparent[std::size_t(y * side + x)] = isClear(banner.pixel(x, y));
        }
    }
    return dib::ico8(dib::IconEntry{32, 32, 32, 8}, bitmap, transparent);
}

QByteArray launcherIconPng()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(gameIcon(QSize(48, 48), {QStringLiteral("T"), QStringLiteral("V")})))
        qFatal("kelvora.png: %s", qPrintable(writer.errorString()));
    return bytes;
}

QByteArray infoIcon()
{
    // Tuned so that, with the centre pixel, exactly 278 pixels are masked out.
    const Disc disc{QPointF(15.5, 15.75), 15.41};
    const QPoint hole(15, 15);

    QImage image = canvas(32, 32, QColor(0xc8, 0x90, 0x10));
    QPainter p(&image);
    smooth(p);
    QRadialGradient gold(disc.centre - QPointF(5, 6), disc.radius * 1.3);
    gold.setColorAt(0.0, QColor(0xff, 0xf2, 0xa0));
    gold.setColorAt(0.55, QColor(0xff, 0xcc, 0x30));
    gold.setColorAt(1.0, QColor(0xc8, 0x8a, 0x08));
    p.setPen(QPen(QColor(0xa0, 0x6a, 0x00), 1.2));
    p.setBrush(gold);
    p.drawEllipse(disc.centre, disc.radius - 0.6, disc.radius - 0.6);
    const QFont f = font(kSansFamily, 40, true);
    const QColor ink(0x10, 0x22, 0x6a);
    motifs::paintOutlined(
        p, motifs::fitted(motifs::textPath(f, QStringLiteral("TV")), QRectF(8, 5, 16, 9.5)), ink,
        ink, 0);
    motifs::paintOutlined(
        p, motifs::fitted(motifs::textPath(f, QStringLiteral("07")), QRectF(8, 17.5, 16, 9.5)), ink,
        ink, 0);
    p.end();

    // Qt 6.4 ignores the AND mask of 24-bit icons and shows the colour image
    // as it is, so what lies under the mask must look right too: white around
    // the disc, and the hole keeps the disc's colour.
    dib::Mask transparent(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            transparent[std::size_t(y * 32 + x)] = !disc.covers(x, y) || QPoint(x, y) == hole;
            if (!disc.covers(x, y))
                image.setPixel(x, y, qRgb(0xff, 0xff, 0xff));
        }
    }
    requireTransparentCount("info.ico", std::count(transparent.begin(), transparent.end(), true),
                            278);
    return dib::ico24(dib::IconEntry{32, 32, 0, 24}, image, transparent);
}

QByteArray how2play()
{
    constexpr qsizetype fileSize = 3754;
    QImage image = canvas(100, 39, Qt::white);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x24, 0x64, 0xd0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, 96, 35), 17.5, 17.5);

    // "How" and "play" sit on one baseline; the "2" is bigger and hops above it.
    const QFont word = font(kSansFamily, 40, true, true);
    const QFont two = font(kSansFamily, 56, true, true);
    const QString left = QStringLiteral("How");
    const qreal twoAt = QFontMetricsF(word).horizontalAdvance(left);
    const qreal playAt = twoAt + QFontMetricsF(two).horizontalAdvance(QStringLiteral("2"));
    QPainterPath lettering = motifs::textPath(word, left);
    lettering.addPath(motifs::textPath(two, QStringLiteral("2")).translated(twoAt, -8));
    lettering.addPath(motifs::textPath(word, QStringLiteral("play")).translated(playAt, 0));
    lettering = motifs::fitted(lettering, QRectF(11, 5, 78, 29));
    motifs::paintOutlined(p, lettering, QColor(0x3c, 0xa6, 0xf2), QColor(0x1a, 0x5c, 0xb0), 0.8);
    p.end();

    // Best quality that leaves room for the smallest comment segment (4 bytes).
    QByteArray jpeg;
    for (int quality = 100; quality > 0; --quality) {
        jpeg.clear();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(quality);
        if (!writer.write(image))
            qFatal("how2play.jpg: %s", qPrintable(writer.errorString()));
        if (jpeg.size() + 4 <= fileSize)
            break;
    }
    // Pad with a COM segment right after SOI; decoders skip it.
    const qsizetype padding = fileSize - jpeg.size() - 4;
    QByteArray comment("\xff\xfe", 2);
    comment.append(char((padding + 2) >> 8));
    comment.append(char((padding + 2) & 0xff));
    comment.append(QByteArray(padding, '\0'));
    jpeg.insert(2, comment);
    return jpeg;
}

QByteArray directx()
{
    // Tuned so exactly 625 pixels fall outside the disc.
    const Disc disc{QPointF(19.5, 19.6), 16.959};

    QImage image = canvas(39, 39, Qt::white);
    QPainter p(&image);
    smooth(p);
    QRadialGradient blue(disc.centre - QPointF(6, 7), disc.radius * 1.4);
    blue.setColorAt(0.0, QColor(0x6a, 0xa8, 0xff));
    blue.setColorAt(0.5, QColor(0x1c, 0x5c, 0xe0));
    blue.setColorAt(1.0, QColor(0x08, 0x26, 0x88));
    p.setPen(QPen(QColor(0x06, 0x1c, 0x60), 1));
    p.setBrush(blue);
    p.drawEllipse(disc.centre, disc.radius - 0.5, disc.radius - 0.5);

    const qreal arm = disc.radius * 0.52;
    QPainterPath cross;
    cross.moveTo(disc.centre + QPointF(-arm, -arm));
    cross.lineTo(disc.centre + QPointF(arm, arm));
    cross.moveTo(disc.centre + QPointF(arm, -arm));
    cross.lineTo(disc.centre + QPointF(-arm, arm));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x00), 8.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(QColor(0xff, 0xd8, 0x10), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(QColor(0xff, 0xf6, 0xa8), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross.translated(-0.8, -0.8));
    p.end();

    // Outside the disc: white colour bytes with zero alpha.
    QImage argb(image.size(), QImage::Format_ARGB32);
    qsizetype clear = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const bool inside = disc.covers(x, y);
            clear += inside ? 0 : 1;
            argb.setPixel(x, y, inside ? (image.pixel(x, y) | 0xff000000u) : 0x00ffffffu);
        }
    }
    requireTransparentCount("directx.bmp", clear, 625);
    return dib::bmp32(argb);
}

QByteArray clubName()
{
    QImage image = canvas(91, 37, Qt::black);
    QPainter p(&image);
    smooth(p);
    QPen dashes(QColor(0xc8, 0xc8, 0xc8), 1, Qt::CustomDashLine);
    dashes.setDashPattern({3, 2});
    p.setPen(dashes);
    p.drawRect(QRectF(1.5, 1.5, 88, 34));

    QPainterPath name =
        motifs::textPath(font(kCjkSerifFamily, 60, true), QStringLiteral("云步星坊"));
    name = QTransform().shear(-0.18, 0).map(name);
    name = motifs::fitted(name, QRectF(6, 6, 79, 25));
    // A yellow ring as wide as a brush's spread fattens the thin serif strokes.
    motifs::paintOutlined(p, name.translated(0.8, 0.8), QColor(0x80, 0x40, 0x00),
                          QColor(0x80, 0x40, 0x00), 1.4);
    motifs::paintOutlined(p, name, QColor(0xff, 0xe0, 0x10), QColor(0xff, 0xd0, 0x00), 1.1);
    p.end();
    return dib::bmp32(image.convertToFormat(QImage::Format_ARGB32));
}

QByteArray gameLogo()
{
    QImage image = canvas(120, 90, Qt::white);
    QPainter p(&image);
    smooth(p);
    motifs::paintGameLogo(p, QRectF(4, 6, 112, 78), {QStringLiteral("TRI"), QStringLiteral("VO")});
    p.end();
    return dib::bmp24(image);
}

} // namespace pictures
