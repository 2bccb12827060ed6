// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>
#include <QTest>
#include <optional>

#include "app/program.h"
#include "wayland/waylandprobe.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"

namespace fixture {

/**
 * Starts the whole program on the compositor with both windows shown (the store says so),
 * floats the main window and the palette away from the targets and gives the centre of the
 * palette's first face, (^o^), on the output. A failed step fails the test; callers return
 * when QTest::currentTestFailed().
 */
inline void startWithThePaletteFace(app::Program& program, std::optional<QPoint>& face) {
    program.setExitFunction([](int) {});
    QVERIFY(program.startUp());
    windows::RemotePalette& palette = program.palette();
    windows::MainWindow& main = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&palette));
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(WaylandProbe::place(&main, QRect(QPoint(50, 650), QSize())));
    QVERIFY(WaylandProbe::place(&palette, QRect(QPoint(700, 100), QSize())));
    auto* button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
    QTRY_COMPARE(button->text(), QStringLiteral("(^o^)"));
    face = WaylandProbe::centreOnOutput(button);
    QVERIFY(face);
}

}  // namespace fixture
