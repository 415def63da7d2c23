#include "pictures.h"

#include <QImageReader>

#include <map>
#include <mutex>
#include <utility>

namespace forms::pictures {

namespace {

// A pixmap takes an alpha channel only if some pixel is not opaque.
bool hasTranslucentPixels(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

QImage load(const QString& path, QSize size)
{
    QImage image = QImageReader(path).read();
    if (image.isNull())
        return image;
    // In the format a pixmap of it would have on the screen, so that stretching gives the
    // very pixels that stretching the pixmap gave.
    const QImage::Format screenFormat =
        hasTranslucentPixels(image) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != screenFormat)
        image.convertTo(screenFormat);
    if (!size.isEmpty() && size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

std::shared_future<QImage> request(const QString& path, QSize size)
{
    static std::mutex mutex;
    static std::map<std::pair<QString, std::pair<int, int>>, std::shared_future<QImage>> pictures;
    const std::lock_guard lock(mutex);
    auto key = std::make_pair(path, std::make_pair(size.width(), size.height()));
    auto it = pictures.find(key);
    if (it == pictures.end())
        it = pictures.emplace(std::move(key), std::async(std::launch::async, load, path, size).share()).first;
    return it->second;
}

} // namespace forms::pictures
