// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class WaylandProbe;

namespace desktops {

/** The desktop session the test runs in (desktopsession.sh says which). */
enum class Desktop { Gnome, Kde };
Desktop current();
/** "GNOME" or "KDE", for messages. */
QString name();

/** A window as the desktop lists it. */
struct Window {
    QString title;
    /** The part the client draws: with its own title bar on GNOME, without KWin's on KDE. */
    QRect rect;
    qint64 pid = 0;
    /** The app id (GNOME: the window class). */
    QString appId;
    bool focused = false;
};

/** Every window the desktop shows; empty when it did not answer. */
std::vector<Window> windows();
/** Every window listed, one a line, for a failure's message. */
QString windowsText();
/** The first window that matches, waiting for it at most timeoutMs. */
std::optional<Window> waitFor(const std::function<bool(const Window&)>& which,
                              int timeoutMs = 10000);
/** The window titled title (of pid, when not 0). */
std::optional<Window> window(const QString& title, qint64 pid = 0);
/** Puts the windows titled title (of pid, when not 0) at `at`; waits until they are there. */
bool place(const QString& title, QPoint at, qint64 pid = 0);
/**
 * Puts another program's one-field window, titled title, at `at`; answers where a click lands
 * in the middle of its field.
 */
std::optional<QPoint> placeField(const QString& title, QPoint at);
/**
 * Clicks there until the window titled title has the focus, at most three times: the first
 * button events of a new input device may never arrive.
 */
bool clickUntilFocused(WaylandProbe& hand, QPoint at, const QString& title);
/** Gives one of this process's windows the keyboard focus, as the desktop's window list does. */
bool activate(const QWidget* window);
/** Puts one of this process's windows at `at`. */
bool place(const QWidget* window, QPoint at);
/** Where a point of one of this process's widgets is on the desktop. */
std::optional<QPoint> onDesktop(const QWidget* widget, QPoint local);
std::optional<QPoint> centreOnDesktop(const QWidget* widget);

/**
 * Drags from the middle of one of this process's widgets to `to`, letting go once started()
 * holds. GNOME may place a window of ours anew after the test put it at placedAt (seen while
 * the program still starts up, at times just as the press comes): the window is put back and
 * the press made once the desktop would give it to the window; a press the window moved away
 * from is made once more. False, with what was there, when the press did not reach the
 * widget for any other reason or no drag started.
 */
bool dragFrom(WaylandProbe& hand, const QWidget* widget, QPoint placedAt, QPoint to,
              const std::function<bool()>& started);

/** Where the desktop has the pointer. */
std::optional<QPoint> pointer();
/**
 * The pointer and keyboard of this desktop (its own input, not the portal), once the desktop
 * follows them: the first events of a new input device may be dropped.
 */
std::unique_ptr<WaylandProbe> hand();

/**
 * Answers the desktop's consent to remote input, if it asks (GNOME does, at every new
 * portal session: "Allow remote interaction", then Share). True once nothing is left to
 * answer: the dialog accepted, or none came within timeoutMs on a desktop that never asks.
 */
bool allowRemoteInput(WaylandProbe& hand, int timeoutMs = 15000);

/**
 * Installs the desktop entry appId.desktop running exe, as an installed copy has: the portal
 * takes the program's app id only with one (Plasma 6 starts no typing session without it).
 */
bool installDesktopEntry(const QString& appId, const QString& exe);

/** Whether the desktop's portal has GlobalShortcuts (GNOME 48 and later, KDE). */
bool offersShortcuts();

/**
 * Presses Add in GNOME's "Add Keyboard Shortcuts" dialog, which a program's first request for
 * a shortcut brings up. True once the dialog took it.
 */
bool addShortcuts(WaylandProbe& hand, int timeoutMs = 15000);

}  // namespace desktops
