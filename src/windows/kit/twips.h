// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace windows {

/** Twips per pixel at 96 dots per inch. */
inline constexpr int kTwipsPerPixel = 15;

/** The largest length px() gives, as large as a widget may be. */
inline constexpr int kLargestPixels = 16777215;

/** Twips to pixels, rounded and kept within ±kLargestPixels (0 for NaN); Qt's high-DPI
    scaling does the rest. */
int px(double twips);
/** Pixels to twips. */
inline double twips(int pixels) {
    return double(pixels) * kTwipsPerPixel;
}
/** A rectangle given in twips: left, top, width, height. */
QRect twipsRect(double left, double top, double width, double height);

}  // namespace windows
