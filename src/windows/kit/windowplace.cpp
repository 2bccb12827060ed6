// SPDX-License-Identifier: MIT
#include "windows/kit/windowplace.h"

#include <QApplication>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <cmath>
#include <limits>
#include <optional>

#include "desktop/session/session.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/kit/twips.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

namespace {

// Distance between two rectangles that do not meet, squared; 0 when they do.
qint64 gapSquared(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Moves [start, start + length) into [low, high): wholly when it fits, else to low.
int into(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

bool usable(double twipsValue) {
    return std::isfinite(twipsValue) && std::abs(px(twipsValue)) <= kFarthestPlace;
}

// Frame margins last seen on one of our windows: a window not framed yet (before its first
// show) has the same window manager and, nearly always, the same decoration.
std::optional<QMargins>& lastSeenMargins() {
    static std::optional<QMargins> margins;
    return margins;
}

}  // namespace

QPoint reachablePlace(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty()) return frame.topLeft();
    QRegion all;
    for (const QRect& s : screens) all += s;
    if (QRegion(frame).subtracted(all).isEmpty()) return frame.topLeft();

    const QRect* nearest = &screens.front();
    qint64 bestOverlap = -1, bestGap = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        const qint64 overlap = area(s & frame);
        const qint64 gap = gapSquared(s, frame);
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
            nearest = &s;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    const QRect& s = *nearest;
    return {into(frame.left(), frame.width(), s.left(), s.left() + s.width()),
            into(frame.top(), frame.height(), s.top(), s.top() + s.height())};
}

QPoint windowPlace(QPointF stored, QPointF fallback, QSize frame, const QList<QRect>& screens) {
    const QPointF twipsPlace = usable(stored.x()) && usable(stored.y()) ? stored : fallback;
    const QPoint place(px(twipsPlace.x()), px(twipsPlace.y()));
    return reachablePlace(QRect(place, frame), screens);
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) areas.append(screen->availableGeometry());
    return areas;
}

QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frame != client) {
        const QMargins seen(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
        lastSeenMargins() = seen;
        return seen;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->frameGeometry() == other->geometry())
            continue;
        return frameMargins(*other);
    }
    if (lastSeenMargins()) return *lastSeenMargins();
    // Nothing framed yet: a title bar as the style draws one, and the thin border most window
    // managers draw today.
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {1, title, 1, 1};
}

QSize outerSize(const QWidget& window) {
    const QMargins m = frameMargins(window);
    return window.size().grownBy(m);
}

void keepReachable(QWidget& window) {
    const QPoint now = window.pos();
    const QPoint place = reachablePlace(QRect(now, outerSize(window)), screenAreas());
    if (place != now) window.move(place);
}

void placeWindow(QWidget& window, const store::SettingsStore& store, const QString& section,
                 int numerator, int denominator) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QSize frame = outerSize(window);
    const QSize free = (screen ? screen->geometry().size() : QSize()) - frame;
    const double defTop = twips(free.height()) * numerator / denominator;
    const double defLeft = twips(free.width()) * numerator / denominator;
    const double top = store.readTwips(Area::Picoran, section, keys::kTop, defTop);
    const double left = store.readTwips(Area::Picoran, section, keys::kLeft, defLeft);
    // A stored place that is no place takes the default, in the form a stored value has.
    const QPointF fallback(store::SettingsStore::twipsAsStored(defLeft),
                           store::SettingsStore::twipsAsStored(defTop));
    window.move(windowPlace({left, top}, fallback, frame, screenAreas()));
}

void storeWindowPlace(const QWidget& window, store::SettingsStore& store, const QString& section) {
    storeWindowPlace(window.pos(), store, section);
}

void storeWindowPlace(QPoint framePosition, store::SettingsStore& store, const QString& section) {
    // Where the platform cannot say, the stored place stays as it was rather than the origin.
    if (!desktop::windowPlacesKnown(QGuiApplication::platformName())) return;
    store.writeTwips(Area::Picoran, section, keys::kTop, twips(framePosition.y()));
    store.writeTwips(Area::Picoran, section, keys::kLeft, twips(framePosition.x()));
}

}  // namespace windows
