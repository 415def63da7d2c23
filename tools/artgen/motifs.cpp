/*
 * Vector drawing helpers built on QPainter that the artwork generator combines into its pictures.
 * font() configures antialiased, unhinted fonts; textPath and fitted turn text into paths and
 * place them in boxes. paintOutlined, paintTube and paintHub draw outlined fills, shaded pipes and
 * hexagonal junctions. paintFlamingSeven unites flame tongues into three shrinking coloured layers
 * and sets a polygon seven in them, and paintGameLogo lays rows of letters beside that flaming
 * seven. The painting helpers that change pen or brush bracket their work in save/restore, so the
 * caller's painter state survives.
 */
#include "motifs.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

namespace motifs {

// The index wraps modulo the five colours, so index 7 gives colours[2], cyan.
QColor letterColour(int index)
{
    static const std::array<QColor, 5> colours = {
        QColor(0xe8, 0x20, 0x2a), // red
        QColor(0xff, 0xc8, 0x00), // yellow
        QColor(0x18, 0xa8, 0xe8), // cyan
        QColor(0xe0, 0x24, 0x9a), // magenta
        QColor(0x5c, 0xc8, 0x2a), // lime
    };
    return colours[std::size_t(index) % colours.size()];
}

// PreferNoHinting keeps glyph outlines from being snapped to the pixel grid, so the shapes depend
// only on family and size.
QFont font(const QString& family, int pixelSize, bool bold, bool italic)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The baseline starts at the origin, so most of each glyph lies at negative y.
QPainterPath textPath(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    return path;
}

// The smaller ratio keeps the aspect. The transform moves the path's centre to the origin, scales
// it, then moves it to the box centre. Bounds of 50x20 in a 100x100 box give scale min(2, 5) = 2,
// a 100x40 shape centred vertically.
QPainterPath fitted(const QPainterPath& path, const QRectF& box)
{
    const QRectF bounds = path.boundingRect();
    const qreal scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

void paintOutlined(QPainter& p, const QPainterPath& shape, const QBrush& fill,
                   const QColor& outline, qreal outlineWidth)
{
    p.save();
    // The fill is painted over the inner half of the round-joined stroke, so only the outer half
    // stays visible: an outlineWidth of 4 leaves a 2-pixel ring.
    if (outlineWidth > 0) {
        p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    p.restore();
}

void paintTube(QPainter& p, const QPainterPath& path, qreal width)
{
    p.save();
    p.setBrush(Qt::NoBrush);

    // A soft drop shadow keeps the pale pipes from floating on the green.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(0, 30, 8, 28), width + 10 - i * 3, Qt::SolidLine, Qt::FlatCap,
                      Qt::RoundJoin));
        p.drawPath(path.translated(5, 7));
    }

    // Concentric strokes, each narrower, lighter and nudged towards the light,
    // read as a shaded cylinder along any curve.
    const QColor rim(0x5f, 0xa0, 0x5c);
    const QColor body(0xc8, 0xea, 0xbc);
    const QColor shine(0xff, 0xff, 0xfa);
    constexpr int steps = 18;
    // t runs from 0 to 1 over the 18 steps. The stroke narrows to 12% of width and shifts up-left
    // by up to 0.14*width. Steps 0 to 8 blend rim to body and steps 9 to 17 blend body to shine,
    // with sqrt easing that brightens early. Step 0 is full width and pure rim; step 17 is
    // 0.12*width in shine.
    for (int i = 0; i < steps; ++i) {
        const qreal t = qreal(i) / (steps - 1);
        const qreal w = width * (1.0 - 0.88 * t);
        const qreal shift = -0.14 * width * t;
        const QColor& from = t < 0.5 ? rim : body;
        const QColor& to = t < 0.5 ? body : shine;
        const qreal u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
        const qreal eased = std::sqrt(u);
        const QColor c =
            QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * eased),
                             float(from.greenF() + (to.greenF() - from.greenF()) * eased),
                             float(from.blueF() + (to.blueF() - from.blueF()) * eased));
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPath(path.translated(shift, shift));
    }
    p.restore();
}

namespace {

// Vertices sit at 0, 60, ... 300 degrees, so the first points right and the top and bottom edges
// are flat.
QPolygonF hexagon(QPointF centre, qreal radius)
{
    QPolygonF hex;
    for (int k = 0; k < 6; ++k) {
        const qreal a = k * std::numbers::pi / 3;
        hex << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return hex;
}

// One tongue of fire standing on base, leaning its tip sideways by lean.
QPainterPath flameTongue(QPointF base, qreal halfWidth, qreal height, qreal lean)
{
    const qreal bx = base.x();
    const qreal by = base.y();
    QPainterPath path;
    path.moveTo(bx - halfWidth, by);
    path.cubicTo(bx - halfWidth * 1.1, by - height * 0.45, bx + lean - halfWidth * 0.35,
                 by - height * 0.7, bx + lean, by - height);
    path.cubicTo(bx + lean + halfWidth * 0.05, by - height * 0.62, bx + halfWidth * 1.1,
                 by - height * 0.4, bx + halfWidth, by);
    path.quadTo(bx, by + halfWidth * 0.7, bx - halfWidth, by);
    path.closeSubpath();
    return path;
}

// A bold, slightly slanted 7 filling box: a top bar and a stem that tapers
// towards its foot.
QPainterPath sevenShape(const QRectF& box)
{
    // Unit coordinates from 0 to 1 with y pointing down, stretched onto box below.
    static constexpr std::array<QPointF, 7> unit = {{
        {0.02, 0.0},
        {1.0, 0.0},
        {1.0, 0.2},
        {0.5, 1.0},
        {0.14, 1.0},
        {0.62, 0.23},
        {0.02, 0.23},
    }};
    QPolygonF polygon;
    for (const QPointF& pt : unit)
        polygon << QPointF(box.left() + pt.x() * box.width(), box.top() + pt.y() * box.height());
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace

void paintHub(QPainter& p, QPointF centre, qreal radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The shadow uses the same (5, 7) offset as the tube shadow and is 3 pixels wider than the
    // shell.
    p.setBrush(QColor(0, 30, 8, 70));
    p.drawPolygon(hexagon(centre + QPointF(5, 7), radius + 3));

    // The shell runs light at the top-left to dark at the bottom-right. The well's gradient runs
    // the other way so it reads as recessed, and the cap's radial centre sits up-left.
    QLinearGradient shell(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    shell.setColorAt(0.0, QColor(0xff, 0xff, 0xf6));
    shell.setColorAt(0.55, QColor(0xcf, 0xee, 0xc2));
    shell.setColorAt(1.0, QColor(0x6a, 0xaa, 0x63));
    p.setPen(QPen(QColor(0x3d, 0x7a, 0x3a), 2));
    p.setBrush(shell);
    p.drawPolygon(hexagon(centre, radius));

    QLinearGradient well(centre + QPointF(radius, radius), centre - QPointF(radius, radius));
    well.setColorAt(0.0, QColor(0xf4, 0xff, 0xea));
    well.setColorAt(1.0, QColor(0x4e, 0x95, 0x4a));
    p.setPen(Qt::NoPen);
    p.setBrush(well);
    p.drawPolygon(hexagon(centre, radius * 0.72));

    QRadialGradient cap(centre - QPointF(radius * 0.15, radius * 0.2), radius * 0.6);
    cap.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    cap.setColorAt(0.6, QColor(0xb8, 0xe6, 0xa8));
    cap.setColorAt(1.0, QColor(0x7c, 0xc0, 0x6e));
    p.setPen(QPen(QColor(0x49, 0x8a, 0x44), 1.5));
    p.setBrush(cap);
    p.drawPolygon(hexagon(centre, radius * 0.56));
    p.restore();
}

void paintFlamingSeven(QPainter& p, const QRectF& box)
{
    p.save();
    const qreal w = box.width();
    const qreal h = box.height();
    // The flames stand 4% of the height above the box's bottom edge.
    const qreal bottom = box.bottom() - h * 0.04;

    // Tongues as (centre x, half width, height, lean), all relative to the box.
    struct Tongue {
        qreal x, halfWidth, height, lean;
    };
    static constexpr std::array<Tongue, 6> tongues = {{
        {0.22, 0.20, 0.62, -0.10},
        {0.42, 0.24, 0.92, 0.02},
        {0.60, 0.20, 0.80, 0.12},
        {0.78, 0.18, 0.66, 0.16},
        {0.32, 0.16, 0.45, -0.16},
        {0.88, 0.12, 0.42, 0.12},
    }};
    struct Layer {
        qreal scale;
        QColor top, bottom;
    };
    const std::array<Layer, 3> layers = {{
        {1.00, QColor(0xff, 0x40, 0x10), QColor(0xc4, 0x10, 0x10)},
        {0.74, QColor(0xff, 0x9a, 0x1a), QColor(0xff, 0x5a, 0x10)},
        {0.48, QColor(0xff, 0xf0, 0x80), QColor(0xff, 0xb0, 0x20)},
    }};
    p.setPen(Qt::NoPen);
    // Layers are painted back to front: red at full scale, then orange at 0.74, then pale yellow
    // at 0.48. Tongue centres are not scaled, so the layers nest. Uniting the tongues makes each
    // layer one shape under a single gradient.
    for (const Layer& layer : layers) {
        QPainterPath fire;
        for (const Tongue& t : tongues) {
            fire = fire.united(flameTongue(QPointF(box.left() + w * t.x, bottom),
                                           w * t.halfWidth * layer.scale,
                                           h * t.height * layer.scale, w * t.lean * layer.scale));
        }
        // Each layer's gradient spans the full box height, whatever that layer's scale.
        QLinearGradient g(0, bottom - h, 0, bottom);
        g.setColorAt(0.0, layer.top);
        g.setColorAt(1.0, layer.bottom);
        p.setBrush(g);
        p.drawPath(fire);
    }

    // The seven stands in the fire, a little narrower than the flames. It is
    // drawn rather than typeset: a heavy oblique font's 7 reads as a Z at icon sizes.
    const QRectF digitBox(box.left() + w * 0.18, box.top() + h * 0.2, w * 0.66, h * 0.78);
    const QPainterPath digit = sevenShape(digitBox);
    QLinearGradient g(0, digitBox.top(), 0, digitBox.bottom());
    g.setColorAt(0.0, QColor(0xff, 0xff, 0xd8));
    g.setColorAt(0.45, QColor(0xff, 0xd0, 0x30));
    g.setColorAt(1.0, QColor(0xff, 0x70, 0x00));
    // The outline is 4.5% of the height, but never under 1.2 pixels.
    paintOutlined(p, digit, g, QColor(0x6a, 0x08, 0x04), std::max<qreal>(1.2, h * 0.045));
    p.restore();
}

void paintGameLogo(QPainter& p, const QRectF& box, const QStringList& letterRows)
{
    // Letters take the left 46% of the box. The flame box starts at 0.92 of that, so it overlaps
    // the letter area slightly: for a box 200 wide, lettersWidth is 92 and the flames start at
    // x=84.64 with width 115.36.
    const qreal lettersWidth = box.width() * 0.46;
    paintFlamingSeven(p, QRectF(box.left() + lettersWidth * 0.92, box.top(),
                                box.width() - lettersWidth * 0.92, box.height()));

    // All letters share one size so the rows line up like a word, not a ransom note.
    const QFont letterFont = font(kSansFamily, 100, true);
    const QFontMetricsF metrics(letterFont);
    const qreal rowHeight = box.height() / letterRows.size();
    qreal widest = 0;
    for (const QString& row : letterRows)
        widest = std::max(widest, metrics.horizontalAdvance(row));
    const qreal capHeight = metrics.capHeight();
    // The scale is the smaller of fitting the widest row into lettersWidth and fitting the cap
    // height into 86% of a row.
    const qreal scale = std::min(lettersWidth / widest, rowHeight * 0.86 / capHeight);
    const qreal outline = std::max<qreal>(1.0, box.height() * 0.03);

    int colourIndex = 0;
    for (int row = 0; row < letterRows.size(); ++row) {
        const QString& letters = letterRows[row];
        // Each row is centred across the letter area, and its baseline centres the scaled cap
        // height within the row.
        qreal x = box.left() + (lettersWidth - metrics.horizontalAdvance(letters) * scale) / 2;
        const qreal baseline =
            box.top() + (row + 1) * rowHeight - (rowHeight - capHeight * scale) / 2;
        // colourIndex continues across rows, so the colour sequence runs through the whole title.
        for (int i = 0; i < letters.size(); ++i, ++colourIndex) {
            const QString letter = letters.mid(i, 1);
            QTransform t;
            t.translate(x, baseline);
            t.scale(scale, scale);
            // Each letter is its own path so it can take its own colour and gradient. x then
            // advances by that letter's scaled width.
            const QPainterPath glyph = t.map(textPath(letterFont, letter));
            const QColor c = letterColour(colourIndex);
            QLinearGradient g(0, baseline - capHeight * scale, 0, baseline);
            g.setColorAt(0.0, c.lighter(140));
            g.setColorAt(1.0, c);
            paintOutlined(p, glyph, g, QColor(0x20, 0x10, 0x30), outline);
            x += metrics.horizontalAdvance(letter) * scale;
        }
    }
}

} // namespace motifs
