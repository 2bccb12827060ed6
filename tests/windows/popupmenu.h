// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing {

/** Right-clicks in `window` by calling `open`, which runs the menu's own event loop as
    QMenu::exec does, and chooses the entry at the end of `path` (action object names, one
    per submenu) with the arrow keys and Enter, as a keyboard user would. Keys, not clicks:
    under Qt 6.8 offscreen a synthetic click on a popup no longer triggers its entry, whereas
    the keys behave alike on every version. Returns what went wrong, or an empty string; a
    menu whose entry never comes is closed after `timeoutMs`, so a fault cannot hang it. */
inline QString chooseFromPopupMenu(QWidget* window, const std::function<void()>& open,
                                   const QStringList& path, int timeoutMs = 5000) {
    // A user opens a menu in the active window, with the window system's news about other
    // windows long delivered. A focus change still queued for a window since destroyed would
    // be taken by Qt 6.8 for the application losing the focus, and close every popup, this
    // menu too, the moment it opens.
    QCoreApplication::processEvents();
    if (!window->isActiveWindow())
        return QStringLiteral("the window to open the menu in is not the active one");

    int step = 0;
    bool opened = false;
    bool timedOut = false;
    const QDeadlineTimer deadline(timeoutMs);
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, &keys, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        opened = true;
        if (deadline.hasExpired()) {
            timedOut = true;
            menu->close();  // then its parent menu, a tick later
            return;
        }
        if (step >= path.size()) return;
        auto* action = menu->findChild<QAction*>(path.at(step));
        if (!action || !menu->actions().contains(action)) return;
        if (menu->activeAction() != action) {
            QTest::keyClick(menu, Qt::Key_Down);  // one entry a tick, as the menu redraws
            return;
        }
        ++step;
        QTest::keyClick(menu, Qt::Key_Return);  // opens a submenu, or triggers the entry
    });
    keys.start(20);
    open();
    if (!opened) return QStringLiteral("no menu opened, or it closed before it could be used");
    if (step < path.size())
        return QStringLiteral("the menu had no reachable entry %1").arg(path.at(step));
    if (timedOut) return QStringLiteral("the menu stayed open after its entry was chosen");
    return {};
}

}  // namespace testing
