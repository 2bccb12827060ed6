// SPDX-License-Identifier: MIT
#include "windows/kit/twips.h"

#include <algorithm>
#include <cmath>

namespace windows {

int px(double twips) {
    // Stored places are hand-editable: a huge or non-numeric one must not overflow the int.
    if (std::isnan(twips)) return 0;
    const double pixels = std::round(twips / kTwipsPerPixel);
    return int(std::clamp(pixels, -double(kLargestPixels), double(kLargestPixels)));
}

QRect twipsRect(double left, double top, double width, double height) {
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace windows
