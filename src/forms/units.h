#pragma once

#include <cmath>

// Layout records speak twips; Qt speaks pixels. Every conversion goes through here, at the
// classic 96 dots per inch: 15 twips a pixel, 20 twips a point.
namespace forms {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kTwipsPerPoint = 20;

inline int px(double twips)
{
    return int(std::lround(twips / kTwipsPerPixel));
}

inline float twips(int pixels)
{
    return float(pixels) * kTwipsPerPixel;
}

// Pixel height of a font of the given size in points: 9 pt is 12 pixels.
inline int fontPixels(double points)
{
    return px(points * kTwipsPerPoint);
}

// Hundredths of a millimetre, as the button control stores its extent.
inline int himetric(int twips)
{
    return int(std::lround(twips * 2540.0 / 1440.0));
}

} // namespace forms
