// SPDX-License-Identifier: MIT
#include "windows/remote/palettegrid.h"

#include <algorithm>

#include "windows/kit/twips.h"

namespace windows {

QSize paletteButtonSize(int widestCaption, int lineHeight) {
    return {widestCaption / kTwipsPerPixel * kTwipsPerPixel + 180,
            lineHeight / kTwipsPerPixel * kTwipsPerPixel + 150};
}

int paletteCellWidth(int buttonWidth, int columns, std::optional<int> roomPixels) {
    // A window wider than the screen would hide its close box and, from 32768 pixels on, not
    // exist at all: captions that long are elided instead.
    if (!roomPixels) return buttonWidth;
    const int widest = (*roomPixels / columns) * kTwipsPerPixel;
    return std::max(std::min(buttonWidth, widest), kTwipsPerPixel);
}

PaletteGrid paletteGrid(int columns, int cellWidth, int cellHeight, PaletteMargins margins) {
    PaletteGrid grid;
    const int rows = kao::kSlots / columns;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const int k = i * rows + j;
            grid.left[k] = margins.left + i * cellWidth;
            grid.top[k] = margins.top + j * cellHeight;
        }
    }
    grid.size = QSize(margins.left + cellWidth * columns + margins.right,
                      margins.top + cellHeight * rows + margins.bottom);
    return grid;
}

}  // namespace windows
