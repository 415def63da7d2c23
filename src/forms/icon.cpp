/*
 * Builds window icons from ICO files. loadIcon walks the directory and decodes every entry with
 * decode24 into an ARGB pixmap, with masked pixels left fully transparent. A file that is not an
 * ICO, an entry that decode24 rejects, or a directory with no entries is handed whole to
 * QIcon(path). A file that cannot be opened gives an empty icon.
 */
#include "icon.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

namespace forms {

namespace {

quint16 u16(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

quint32 u32(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

// One 24-bit image with its AND mask, rows bottom-up, each row padded to four bytes.
QImage decode24(const QByteArray& d, qsizetype at)
{
    // The checks are a 40-byte header, 24 bits per pixel and no compression; anything else is
    // rejected.
    if (at + 40 > d.size() || u32(d, at) != 40 || u16(d, at + 14) != 24 || u32(d, at + 16) != 0)
        return {};
    const int width = int(u32(d, at + 4));
    // The header's height counts colour and mask rows together, so 64 means a 32-row image.
    const int height = int(u32(d, at + 8)) / 2;
    if (width <= 0 || height <= 0 || width > 256 || height > 256)
        return {};
    const qsizetype colourStride = ((width * 3 + 3) / 4) * 4;
    // Width 20 gives a colour stride of 60 and a mask stride of 4; width 33 gives 100 and 8.
    const qsizetype maskStride = ((width + 31) / 32) * 4;
    const qsizetype colours = at + 40;
    const qsizetype mask = colours + colourStride * height;
    if (mask + maskStride * height > d.size())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const auto* c = reinterpret_cast<const uchar*>(d.constData() + colours + (height - 1 - y) * colourStride);
        const auto* m = reinterpret_cast<const uchar*>(d.constData() + mask + (height - 1 - y) * maskStride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The high bit of each mask byte is the leftmost pixel, and a set bit means
            // transparent. Colours are stored blue, green, red.
            const bool transparent = m[x / 8] & (0x80 >> (x % 8));
            out[x] = transparent ? 0 : qRgb(c[x * 3 + 2], c[x * 3 + 1], c[x * 3]);
        }
    }
    return image;
}

} // namespace

QIcon loadIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = file.readAll();
    // The reserved field must be 0 and the type 1; a type 2 cursor goes to Qt.
    if (d.size() < 6 || u16(d, 0) != 0 || u16(d, 2) != 1)
        return QIcon(path);
    QIcon icon;
    const int count = u16(d, 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= d.size(); ++i) {
        // Byte 12 of each 16-byte directory entry is the image's offset; the loop condition keeps
        // that read inside the file.
        const QImage image = decode24(d, u32(d, 6 + 16 * i + 12));
        // One rejected entry hands the whole file to Qt, so no icon mixes the two readers.
        if (image.isNull())
            return QIcon(path); // not ours to decode
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon.isNull() ? QIcon(path) : icon;
}

} // namespace forms
