#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QBrush;

// Drawing pieces that several pictures share, so the launcher, its icon and
// the game logo keep one look.
namespace motifs {

inline const QString kSansFamily = QStringLiteral("DejaVu Sans");
inline const QString kCjkSansFamily = QStringLiteral("Noto Sans CJK SC");
inline const QString kCjkSerifFamily = QStringLiteral("Noto Serif CJK SC");

// The game's letter colours, used in order for its title.
QColor letterColour(int index);

QFont font(const QString& family, int pixelSize, bool bold, bool italic = false);

// The outline of text with its baseline starting at the origin.
QPainterPath textPath(const QFont& font, const QString& text);

// Scales and moves path so its bounding box fills box (aspect kept, centred).
QPainterPath fitted(const QPainterPath& path, const QRectF& box);

// Fills shape and rings it with outline; the ring is stroked first so the
// fill keeps its full width.
void paintOutlined(QPainter& p, const QPainterPath& shape, const QBrush& fill,
                   const QColor& outline, qreal outlineWidth);

// A pale pipe following path, shaded as a lit cylinder (light from the upper left).
void paintTube(QPainter& p, const QPainterPath& path, qreal width);

// A hexagonal junction with a flat top and bottom, so pipes leaving along the
// face normals point straight up, straight down and at +-30 degrees.
void paintHub(QPainter& p, QPointF centre, qreal radius);

// A bold 7 wrapped in flames, filling box.
void paintFlamingSeven(QPainter& p, const QRectF& box);

// The game's logo: rows of coloured letters on the left, a flaming 7 on the right.
void paintGameLogo(QPainter& p, const QRectF& box, const QStringList& letterRows);

} // namespace motifs
