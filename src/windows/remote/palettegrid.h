// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <array>
#include <optional>

#include "kao/kao.h"

namespace windows {

/** Margins around the grid, in twips. */
struct PaletteMargins {
    int left = 0, right = 0, top = 0, bottom = 0;
};

/** A face button's size in twips: the widest caption and the line, in twips, plus room for
    the button's frame; the text's share is cut to whole pixels first. */
QSize paletteButtonSize(int widestCaption, int lineHeight);

/**
 * The width of a grid cell in twips: the button's, or less when that many columns would not
 * fit across roomPixels, the screen's width inside the window's frame (nothing: no screen);
 * never under a pixel.
 */
int paletteCellWidth(int buttonWidth, int columns, std::optional<int> roomPixels);

/** Where the buttons go, in twips, filling the columns top to bottom, left to right. */
struct PaletteGrid {
    std::array<int, kao::kSlots> left{}, top{};
    /** The grid with its margins. */
    QSize size;
};
PaletteGrid paletteGrid(int columns, int cellWidth, int cellHeight, PaletteMargins margins);

}  // namespace windows
