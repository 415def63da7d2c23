#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

// Hand-rolled BMP/ICO writers: QImageWriter picks its own header fields and
// padding, and the launcher's files must come out byte for byte the same.
namespace dib {

// One bit per pixel, row-major from the top; true means "let the background show".
using Mask = std::vector<bool>;

// 24-bit BI_RGB file of an opaque image; trailingBytes zero bytes follow the
// pixels and are counted in biSizeImage as well as bfSize.
QByteArray bmp24(const QImage& image, int trailingBytes = 0);

// 32-bit BI_RGB file storing B,G,R,A exactly as the ARGB32 image holds them,
// so a fully transparent pixel can still carry a colour.
QByteArray bmp32(const QImage& image);

// What the icon directory claims about its single image; it need not match
// the bitmap that follows.
struct IconEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t bitCount = 0;
};

// Single-image ICO holding a 24-bit bitmap plus its AND mask.
QByteArray ico24(const IconEntry& entry, const QImage& image, const Mask& transparent);

// Single-image ICO holding an 8-bit palettised bitmap (256-entry palette)
// plus its AND mask.
QByteArray ico8(const IconEntry& entry, const QImage& indexed, const Mask& transparent);

} // namespace dib
