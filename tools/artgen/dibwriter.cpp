/*
 * Serialises QImages by hand into BMP files and single-image ICO files, writing every field
 * little-endian through put16 and put32. bmp writes a 14-byte file header, a 40-byte info header,
 * bottom-up pixel rows padded to four bytes, and optional zero trailing bytes. ico writes a 6-byte
 * icon directory, one 16-byte entry copied from IconEntry, an info header with doubled height, a
 * palette for 8-bit images, the pixel rows, and a 1-bit AND mask. paddedRowBytes drives both the
 * size fields and padRow, so the header sizes agree with the bytes actually written. The four
 * public functions only choose the bit depth.
 */
#include "dibwriter.h"

namespace dib {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelsPerMetre72Dpi = 2835;

// Low byte first; for example 0x1234 is written as 34 12.
void put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

// Four bytes, least significant first.
void put32(QByteArray& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xff));
}

// Rounds the row's bit count up to a multiple of 32, then converts to bytes. Width 3 at 24 bpp
// gives (72+31)/32*4 = 12 bytes; width 3 at 1 bpp gives 4 bytes.
int paddedRowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The same pixelsPerMetre value is written for both axes; ico passes 0.
void putInfoHeader(QByteArray& out, int width, int height, int bitsPerPixel,
                   std::uint32_t sizeImage, std::uint32_t coloursUsed, int pixelsPerMetre)
{
    put32(out, kInfoHeaderSize);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1); // planes
    put16(out, std::uint16_t(bitsPerPixel));
    put32(out, 0); // BI_RGB
    put32(out, sizeImage);
    put32(out, std::uint32_t(pixelsPerMetre));
    put32(out, std::uint32_t(pixelsPerMetre));
    put32(out, coloursUsed);
    put32(out, 0); // all colours important
}

void putFileHeader(QByteArray& out, std::uint32_t fileSize, std::uint32_t pixelOffset)
{
    out.append("BM", 2);
    put32(out, fileSize);
    put32(out, 0); // reserved
    put32(out, pixelOffset);
}

void padRow(QByteArray& out, qsizetype rowStart, int rowBytes)
{
    // Appends zeros until the row, measured from rowStart, reaches rowBytes. Width 3 at 24 bpp
    // writes 9 pixel bytes and then 3 zeros.
    while (out.size() - rowStart < rowBytes)
        out.append('\0');
}

// Rows go bottom-up, as every uncompressed DIB expects.
void putPixels(QByteArray& out, const QImage& image, int bitsPerPixel)
{
    const int rowBytes = paddedRowBytes(image.width(), bitsPerPixel);
    for (int y = image.height() - 1; y >= 0; --y) {
        const qsizetype rowStart = out.size();
        for (int x = 0; x < image.width(); ++x) {
            // At 8 bpp the palette index is written, so the image must be indexed, as ico8's is.
            // Otherwise bytes go out in B, G, R order, with alpha added at 32 bpp.
            if (bitsPerPixel == 8) {
                out.append(char(image.pixelIndex(x, y)));
                continue;
            }
            const QRgb px = image.pixel(x, y);
            out.append(char(qBlue(px)));
            out.append(char(qGreen(px)));
            out.append(char(qRed(px)));
            if (bitsPerPixel == 32)
                out.append(char(qAlpha(px)));
        }
        padRow(out, rowStart, rowBytes);
    }
}

void putMask(QByteArray& out, const Mask& transparent, int width, int height)
{
    const int rowBytes = paddedRowBytes(width, 1);
    for (int y = height - 1; y >= 0; --y) {
        // Rows start zeroed, so an unset bit means opaque. The leftmost pixel takes the high bit:
        // x=0 sets 0x80 in byte 0, and x=9 sets 0x40 in byte 1. The mask is read top-down at
        // y*width+x while rows are written bottom-up, so it needs width*height entries.
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            if (transparent[std::size_t(y * width + x)])
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
}

QByteArray bmp(const QImage& image, int bitsPerPixel, int trailingBytes)
{
    const std::uint32_t pixelBytes =
        std::uint32_t(paddedRowBytes(image.width(), bitsPerPixel) * image.height());
    // Trailing bytes count in both biSizeImage and the file size, as well as being appended after
    // the pixels.
    const std::uint32_t sizeImage = pixelBytes + std::uint32_t(trailingBytes);
    // 14 + 40 = 54: at 24 and 32 bpp no palette sits between the headers and the pixels.
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    QByteArray out;
    out.reserve(qsizetype(offset + sizeImage));
    putFileHeader(out, offset + sizeImage, offset);
    putInfoHeader(out, image.width(), image.height(), bitsPerPixel, sizeImage, 0,
                  kPixelsPerMetre72Dpi);
    putPixels(out, image, bitsPerPixel);
    out.append(QByteArray(trailingBytes, '\0'));
    return out;
}

QByteArray ico(const IconEntry& entry, const QImage& image, int bitsPerPixel,
               const Mask& transparent)
{
    const int w = image.width();
    const int h = image.height();
    const bool palettised = bitsPerPixel <= 8;
    // A palettised depth gets 2^bitsPerPixel entries of 4 bytes each (256 at 8 bpp); 24-bit gets
    // none.
    const int paletteEntries = palettised ? 1 << bitsPerPixel : 0;
    const std::uint32_t xorBytes = std::uint32_t(paddedRowBytes(w, bitsPerPixel) * h);
    const std::uint32_t andBytes = std::uint32_t(paddedRowBytes(w, 1) * h);
    const std::uint32_t resourceBytes =
        kInfoHeaderSize + std::uint32_t(paletteEntries) * 4 + xorBytes + andBytes;
    // 6 bytes of ICONDIR plus 16 of ICONDIRENTRY, so the bitmap resource starts at byte 22.
    const std::uint32_t resourceOffset = 6 + 16;

    QByteArray out;
    // ICONDIR
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, 1); // one image
    // ICONDIRENTRY
    out.append(char(entry.width));
    out.append(char(entry.height));
    out.append(char(entry.colorCount));
    out.append('\0');
    put16(out, 1); // planes
    put16(out, entry.bitCount);
    put32(out, resourceBytes);
    put32(out, resourceOffset);

    // The bitmap's height covers the colour image and the mask stacked on top of each other.
    putInfoHeader(out, w, h * 2, bitsPerPixel, xorBytes + andBytes, std::uint32_t(paletteEntries),
                  0);
    for (int i = 0; i < paletteEntries; ++i) {
        // Slots beyond the image's own colour table are filled with black. Each entry is B, G, R
        // and a zero byte.
        const QRgb c = i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    putPixels(out, image, bitsPerPixel);
    putMask(out, transparent, w, h);
    return out;
}

} // namespace

QByteArray bmp24(const QImage& image, int trailingBytes)
{
    return bmp(image, 24, trailingBytes);
}

QByteArray bmp32(const QImage& image)
{
    // Conversion comes first, so pixel() reads ARGB32 data and its alpha lands in the fourth byte.
    return bmp(image.convertToFormat(QImage::Format_ARGB32), 32, 0);
}

QByteArray ico24(const IconEntry& entry, const QImage& image, const Mask& transparent)
{
    return ico(entry, image, 24, transparent);
}

QByteArray ico8(const IconEntry& entry, const QImage& indexed, const Mask& transparent)
{
    return ico(entry, indexed, 8, transparent);
}

} // namespace dib
