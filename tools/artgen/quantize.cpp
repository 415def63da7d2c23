/*
 * Reduces an image to an indexed palette by median cut. Each distinct colour is counted with alpha
 * forced opaque, and all of them start in one box. The box with the largest population times
 * widest channel range is split at the pixel median of that channel. Splitting stops at maxColours
 * boxes or when no box holds two colours. Each box's count-weighted mean becomes a palette entry,
 * and every pixel takes the index of the nearest entry by squared RGB distance.
 */
#include "quantize.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <vector>

namespace {

// One histogram colour, channels ordered red, green, blue, with the number of pixels that have it.
struct ColourCount {
    std::array<int, 3> rgb;
    int count;
};

using Box = std::vector<ColourCount>;

// Dereferences the min and max results, so the box must not be empty.
int channelRange(const Box& box, int channel)
{
    const auto [lo, hi] =
        std::minmax_element(box.begin(), box.end(), [channel](const auto& a, const auto& b) {
            return a.rgb[std::size_t(channel)] < b.rgb[std::size_t(channel)];
        });
    return hi->rgb[std::size_t(channel)] - lo->rgb[std::size_t(channel)];
}

// Ties keep the lower channel index, so red wins over green and green over blue.
int widestChannel(const Box& box)
{
    int best = 0;
    for (int c = 1; c < 3; ++c) {
        if (channelRange(box, c) > channelRange(box, best))
            best = c;
    }
    return best;
}

long long population(const Box& box)
{
    long long n = 0;
    for (const auto& cc : box)
        n += cc.count;
    return n;
}

// Splitting the box that is both crowded and wide spends palette entries
// where the eye would notice banding.
std::size_t boxToSplit(const std::vector<Box>& boxes)
{
    // boxes.size() means no box can be split; a strictly greater score is needed, so ties keep the
    // earlier box. Example: 100 pixels with a widest range of 40 score 100 * 41 = 4100.
    std::size_t best = boxes.size();
    long long bestScore = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].size() < 2)
            continue;
        const long long score =
            population(boxes[i]) * (channelRange(boxes[i], widestChannel(boxes[i])) + 1);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

std::pair<Box, Box> splitAtMedian(Box box)
{
    const std::size_t ch = std::size_t(widestChannel(box));
    // The full-colour tiebreak makes the order, and so the cut, the same on every run.
    std::sort(box.begin(), box.end(), [ch](const auto& a, const auto& b) {
        if (a.rgb[ch] != b.rgb[ch])
            return a.rgb[ch] < b.rgb[ch];
        return a.rgb < b.rgb;
    });
    const long long half = population(box) / 2;
    long long seen = 0;
    // Counts {5,1,1,1} give half 4, reached after the first colour, so cut is 1; the clamp keeps
    // both halves non-empty.
    std::size_t cut = 1;
    for (; cut < box.size(); ++cut) {
        seen += box[cut - 1].count;
        if (seen >= half)
            break;
    }
    cut = std::clamp<std::size_t>(cut, 1, box.size() - 1);
    return {Box(box.begin(), box.begin() + qsizetype(cut)),
            Box(box.begin() + qsizetype(cut), box.end())};
}

QRgb average(const Box& box)
{
    long long sum[3] = {0, 0, 0};
    long long n = 0;
    for (const auto& cc : box) {
        for (int c = 0; c < 3; ++c)
            sum[c] += (long long)cc.rgb[std::size_t(c)] * cc.count;
        n += cc.count;
    }
    // Adding n/2 rounds to nearest: one pixel each of 10 and 11 gives (21 + 1) / 2 = 11.
    return qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
}

int nearest(const QList<QRgb>& palette, QRgb px)
{
    int best = 0;
    int bestDist = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(px);
        const int dg = qGreen(palette[i]) - qGreen(px);
        const int db = qBlue(palette[i]) - qBlue(px);
        const int dist = dr * dr + dg * dg + db * db;
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage quantize(const QImage& image, int maxColours)
{
    std::map<QRgb, int> histogram;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++histogram[image.pixel(x, y) | 0xff000000u];
    }

    std::vector<Box> boxes(1);
    for (const auto& [rgb, count] : histogram)
        boxes.front().push_back({{qRed(rgb), qGreen(rgb), qBlue(rgb)}, count});

    while (int(boxes.size()) < maxColours) {
        const std::size_t i = boxToSplit(boxes);
        if (i == boxes.size())
            break;
        // The lower half replaces the split box and the upper half is appended, so palette order
        // follows split order.
        auto [lower, upper] = splitAtMedian(std::move(boxes[i]));
        boxes[i] = std::move(lower);
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> palette;
    for (const auto& box : boxes)
        palette.append(average(box));

    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out.setPixel(x, y, uint(nearest(palette, image.pixel(x, y))));
    }
    return out;
}
