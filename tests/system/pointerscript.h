// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "desktop/x11probe.h"

/**
 * Whether the window manager has placed one of our windows and Qt has heard where: a point
 * Qt maps to the screen before that is not where the pointer would find it.
 */
inline bool isPlaced(const X11Probe& hand, const QWidget* window) {
    return hand.managedClient(window->winId()) != 0 &&
           hand.origin(window->winId()) == window->mapToGlobal(QPoint(0, 0));
}

/**
 * Plays pointer steps from timers. A drag runs in a nested event loop inside the move
 * handling, so a test moving the pointer in line would never get past the first move.
 */
class PointerScript final {
  public:
    explicit PointerScript(X11Probe& hand) : m_hand(hand) {}
    void at(int delayMs, std::function<void()> step) {
        m_elapsed += delayMs;
        // Bound to the script: a test that gives up early cancels the steps still to come.
        QTimer::singleShot(m_elapsed, &m_context, [step] { step(); });
    }
    void move(int delayMs, QPoint to) {
        at(delayMs, [this, to] { m_hand.movePointer(to); });
    }
    void button(int delayMs, bool down) {
        at(delayMs, [this, down] { m_hand.pressButton(down); });
    }
    /** A press at from, held while moving to to in steps, released there. */
    void drag(QPoint from, QPoint to, std::function<void()> beforeRelease) {
        move(0, from);
        button(100, true);
        for (int step = 1; step <= 12; ++step) move(30, from + (to - from) * step / 12);
        // A few more motions over the target, so it has answered before the drop.
        for (int wiggle : {1, -1, 0}) move(60, to + QPoint(wiggle, 0));
        at(100, std::move(beforeRelease));
        button(0, false);
        at(50, [this] { m_done = true; });
    }
    /** A press and a release at the same place: a click. */
    void click(QPoint place) {
        move(0, place);
        button(100, true);
        button(100, false);
        at(50, [this] { m_done = true; });
    }
    bool isDone() const { return m_done; }

  private:
    X11Probe& m_hand;
    QObject m_context;
    int m_elapsed = 0;
    bool m_done = false;
};
