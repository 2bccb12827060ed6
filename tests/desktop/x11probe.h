// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <memory>

#include "desktop/paste/pasteplan.h"

/** What the X11 tests look at and do on the server, through a connection of their own. */
class X11Probe final {
  public:
    X11Probe();
    ~X11Probe();

    bool isOpen() const;
    /** The window and all its ancestors are mapped. */
    bool isViewable(desktop::WindowId window) const;
    /** The nearest window at or above this one that the window manager manages, or 0. */
    desktop::WindowId managedClient(desktop::WindowId window) const;
    /** The window's centre in root coordinates. */
    QPoint centre(desktop::WindowId window) const;
    /** The window's top-left corner in root coordinates. */
    QPoint origin(desktop::WindowId window) const;
    /** The atom names in the window's _NET_WM_STATE. */
    QStringList netWmState(desktop::WindowId window) const;
    /** The window that has the keyboard focus (it may be a child of a client). */
    desktop::WindowId focus() const;
    /** The window manager's idea of the active window. */
    desktop::WindowId activeWindow() const;
    /** A bare top-level window whose only title is WM_NAME of type STRING (Latin-1), as older
        programs set it; shown. */
    desktop::WindowId createLatin1Window(const QByteArray& title, QPoint at);
    void destroyWindow(desktop::WindowId window);
    /** Asks the window manager, as the user would, to keep the client always on top. */
    void setAbove(desktop::WindowId client);
    /** Asks the window manager, as the user would, to activate the client. */
    void activate(desktop::WindowId client);
    /** The managed clients from the bottom of the stack to its top. */
    QList<desktop::WindowId> stacking() const;
    void movePointer(QPoint at);
    /** Presses or releases a mouse button (1 left, 3 right) through XTest. */
    void pressButton(bool down, unsigned button = 1);
    /** Types one key through XTest, as a user would. */
    void typeKey(const char* keysym);
    void pressKey(const char* keysym, bool down);

  private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};
