// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

/**
 * What the Wayland tests do and look at on the headless compositor of tests/wayland.cmake.
 *
 * The pointer is a virtual pointer made by the pointer driver (a separate process); its
 * commands run asynchronously from whatever event loop is running, so a drag keeps going
 * while the dragging widget sits in QDrag::exec()'s own loop.
 *
 * Places: a Wayland client cannot place its windows, and sway would tile them over the
 * whole output (only fixed-size windows and dialogs float there by themselves). The tests'
 * sway config floats every window at the size it asks for, centred; a test gets a known
 * place with place(), which moves (and resizes) it through swaymsg by its container id and
 * waits until sway has applied it. Coordinates are the output's (1280 × 1024, one output at
 * 0, 0); windows have no borders or title bars. Focus follows clicks, not the pointer.
 * Qt reads the clipboard only while one of its windows has the keyboard focus, and a copy
 * is taken only with a fresh input serial: copy in a press, as the program does.
 */
class WaylandProbe final : public QObject {
    Q_OBJECT
  public:
    /** One pointer command, the pause after it, and optionally a condition to wait for. */
    struct Step {
        QByteArray command;
        int pauseMs = 0;
        std::function<bool()> until = {};
    };
    /** How drag() moves. */
    struct Drag {
        int steps = 10;
        int stepMs = 20;
        /** Checked after each step past the start: the drag goes on once it holds. */
        std::function<bool()> started = {};
        /**
         * Checked after the press: the motion starts once it holds (the press reached the
         * widget). A press that has not within pressMs went elsewhere: the button is let go
         * and drag() answers false at once.
         */
        std::function<bool()> pressed = {};
        int pressMs = 5000;
    };

    /** Starts the pointer driver; isReady() says whether it made its pointer. */
    WaylandProbe();
    /**
     * Starts another driver that takes the same commands (and "key CODE 1|0"), such as a
     * desktop's own input for the GNOME and KDE tests.
     */
    WaylandProbe(const QString& driver, const QStringList& arguments);
    ~WaylandProbe() override;

    /** The pointer exists; waits for it at most timeoutMs. */
    bool isReady(int timeoutMs = 10000);
    /** Runs the steps in order, each after the compositor handled the one before. */
    bool run(const std::vector<Step>& steps, int timeoutMs = 10000);
    bool move(QPoint at);
    bool press();
    bool release();
    /** Presses and releases an evdev key, through a driver that has a keyboard. */
    bool tap(int key);
    /** Moves there, presses and releases the left button. */
    bool click(QPoint at);
    /** Presses at from, moves to `to` in steps with the button held, releases there. */
    bool drag(QPoint from, QPoint to, const Drag& how);
    bool drag(QPoint from, QPoint to) { return drag(from, to, Drag{}); }

    /** The compositor's window tree (swaymsg -t get_tree), or an empty object. */
    static QJsonObject tree();
    /**
     * The window (a view in the tree) whose title or app_id is `name`, of process `pid` when
     * that is not 0, or an empty object.
     */
    static QJsonObject view(const QString& name, qint64 pid = 0);
    /** Where that window's content is on the output. */
    static std::optional<QRect> windowGeometry(const QString& name, qint64 pid = 0);
    /** The window of this title or app_id has the keyboard focus. */
    static bool isFocused(const QString& name, qint64 pid = 0);
    /** Floats the window and puts it at `where` (an empty size keeps its size); waits for it. */
    static bool place(const QString& name, const QRect& where, qint64 pid = 0,
                      int timeoutMs = 10000);
    /** Floats one of this process's windows there, found by its title. */
    static bool place(const QWidget* window, const QRect& where, int timeoutMs = 10000);
    /** A point of a widget of this process on the output, by its top-level window's title. */
    static std::optional<QPoint> onOutput(const QWidget* widget, QPoint local);
    static std::optional<QPoint> centreOnOutput(const QWidget* widget);
    /** The clipboard's text (wl-paste -n), or nothing when it holds none or is not answered. */
    static std::optional<QString> clipboard(int timeoutMs = 5000);
    /**
     * Types text on a keyboard of its own (wtype), as the user would: each call is another
     * keyboard, so what it types shows whether an earlier one left a key down in the target.
     */
    static bool type(const QString& text);
    /** Runs swaymsg with these arguments; true when it succeeded. */
    static bool swaymsg(const QStringList& arguments);
    /** Writes a PNG of the whole output (grim). */
    static bool screenshot(const QString& path);

  private:
    void next();
    void readDriver();
    void afterAnswer();

    QProcess m_driver;
    QByteArray m_buffer;
    bool m_ready = false;
    bool m_failed = false;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_waiting = false;  // for the driver's answer to the step before m_next
    bool m_buttonDown = false;
};
