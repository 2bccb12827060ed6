// SPDX-License-Identifier: MIT
#pragma once

#include <QScopeGuard>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "desktop/x11probe.h"
#include "desktop/xtermtarget.h"
#include "system/pointerscript.h"
#include "windows/main/mainwindow.h"
#include "windows/windowfixture.h"

/**
 * What the picker tests on a real X server share: xterm where the user types, and one program
 * running for every case, as a user keeps it running.
 */
class PickerOverXterm {
  protected:
    static constexpr int kWaitMs = 10000;

    /** Starts xterm and the program, its windows stored there; from initTestCase(). */
    void startProgram(bool bothWindows, QPoint mainAt, QPoint paletteAt) {
        m_folders = std::make_unique<fixture::ProgramFolders>();
        m_folders->storeView(bothWindows, mainAt, paletteAt);
        QVERIFY(m_hand.isOpen());
        m_xtermWindow = m_xterm.window(kWaitMs);
        QVERIFY(m_xtermWindow != 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(m_xtermWindow) != 0, kWaitMs);
        m_program = std::make_unique<app::Program>();
        m_program->setExitFunction([](int) {});
        QVERIFY(m_program->startUp());
        QVERIFY(QTest::qWaitForWindowExposed(&m_program->mainWindow()));
    }

    /** Clicks into xterm, as the user does before calling the picker, and notes what it has
        received so far. */
    void focusXterm() {
        const auto letGo = qScopeGuard([this] { m_hand.pressButton(false); });
        PointerScript script(m_hand);
        script.click(m_hand.centre(m_xtermWindow));
        QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.managedClient(m_hand.focus()), m_xtermWindow, kWaitMs);
        m_sent = m_xterm.received().size();
    }

    /** Waits until the keys typed now reach the window: until the X server's input focus is
        on it. Qt may count the window as active a moment before that (it keeps a window it
        just saw lose the focus as focused a while), and keys typed then go elsewhere. */
    void waitForKeyboardIn(QWidget* window) {
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.focus(), desktop::WindowId(window->winId()), kWaitMs);
    }

    /** Once the focus is back in xterm, nothing is left held down: a typed letter arrives
        there as typed, and once. */
    void expectTypingGoesOn() {
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.managedClient(m_hand.focus()), m_xtermWindow, kWaitMs);
        const int before = m_xterm.received().size();
        m_hand.typeKey("a");
        QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(before), QStringLiteral("a"), kWaitMs);
        QTest::qWait(100);
        QCOMPARE(m_xterm.received().size(), before + 1);
    }

    std::unique_ptr<fixture::ProgramFolders> m_folders;
    X11Probe m_hand;
    XtermTarget m_xterm;
    desktop::WindowId m_xtermWindow = 0;
    std::unique_ptr<app::Program> m_program;
    int m_sent = 0;
};
