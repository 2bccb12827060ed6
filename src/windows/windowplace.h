#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace store {
class SettingsStore;
}

namespace windows {

/**
 * Moves a top-level window to the position stored as "top" and "left" of the section.
 * Missing values default to the free screen space (screen minus window) times
 * numerator / denominator, in each direction.
 */
void placeWindow(QWidget& window, const store::SettingsStore& store, const QString& section,
                 int numerator, int denominator);

/** Stores the window's position as "top" and "left" of the section, in twips. */
void storeWindowPlace(const QWidget& window, store::SettingsStore& store, const QString& section);
/** Stores a window's frame position, in twips, under the section's "top" and "left". */
void storeWindowPlace(QPoint framePosition, store::SettingsStore& store, const QString& section);

}  // namespace windows
