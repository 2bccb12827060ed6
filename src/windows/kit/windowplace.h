// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

class QWidget;

namespace store {
class SettingsStore;
}

namespace windows {

/** Places farther out than this, in pixels, are no places at all (X11 coordinates are 16 bits). */
inline constexpr int kFarthestPlace = 32767;
/** How much of a window wider than its screen stays on it, from its left edge. */
inline constexpr int kReachableWidth = 100;

/**
 * Where a window's frame may stand so that the user can reach it. A frame wholly on the
 * screens keeps its place. Otherwise it is moved onto the screen nearest to it (the one it
 * overlaps most, else the closest): wholly when it fits, else with its top edge (the title
 * bar) and its left edge on that screen.
 */
QPoint reachablePlace(const QRect& frame, const QList<QRect>& screens);

/**
 * The frame position of a window placed from the store: `stored` (twips) unless it is no
 * usable place (not finite, or farther out than kFarthestPlace), then `fallback` (twips); then
 * kept reachable on the screens.
 */
QPoint windowPlace(QPointF stored, QPointF fallback, QSize frame, const QList<QRect>& screens);

/** The work areas of the screens, the primary one first. */
QList<QRect> screenAreas();

/**
 * The window's frame margins: the window manager's once the window has been framed, else
 * those last seen on another of the program's windows, else the style's title bar and border.
 */
QMargins frameMargins(const QWidget& window);
/** The window's outer size: its size plus its frame. */
QSize outerSize(const QWidget& window);

/** Moves the window, if need be, so that it stays reachable; the store is not touched. */
void keepReachable(QWidget& window);

/**
 * Moves a top-level window to the position stored as "top" and "left" of the section.
 * Missing or unusable values default to the free screen space (screen minus window) times
 * numerator / denominator, in each direction. The window is kept reachable either way.
 */
void placeWindow(QWidget& window, const store::SettingsStore& store, const QString& section,
                 int numerator, int denominator);

/** Stores the window's position as "top" and "left" of the section, in twips. */
void storeWindowPlace(const QWidget& window, store::SettingsStore& store, const QString& section);
/** Stores a window's frame position, in twips, under the section's "top" and "left". */
void storeWindowPlace(QPoint framePosition, store::SettingsStore& store, const QString& section);

}  // namespace windows
