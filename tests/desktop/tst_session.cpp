// SPDX-License-Identifier: MIT
// Which Qt platform the program asks for before its application exists.

#include <QTest>

#include "desktop/session/session.h"

// Checks how three settings, passed in as plain byte strings, become the platform list to ask Qt
// for. Because they are arguments, the environment the test itself runs in plays no part. Either
// sign of Wayland is enough for a request, a platform already chosen overrides both signs, and an
// empty answer means that nothing is requested.
class TestSession final : public QObject {
    Q_OBJECT
  private slots:
    void platformRequest_data() {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("expected");
        // Qt tries the names of such a list from left to right, so xcb is what remains when the
        // wayland plugin cannot start.
        QTest::newRow("Wayland display, nothing chosen")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland;xcb");
        QTest::newRow("session type wayland without a display name")
            << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray("wayland;xcb");
        QTest::newRow("session type in capitals")
            << QByteArray() << QByteArray() << QByteArray("Wayland") << QByteArray("wayland;xcb");
        // The answer is empty, not "xcb": a choice already made is left alone, not repeated.
        QTest::newRow("the user's own choice wins") << QByteArray("xcb") << QByteArray("wayland-0")
                                                    << QByteArray("wayland") << QByteArray();
        QTest::newRow("X11 session")
            << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray();
        QTest::newRow("tty, nothing set")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("offscreen chosen in a Wayland session")
            << QByteArray("offscreen") << QByteArray("wayland-1") << QByteArray() << QByteArray();
    }
    void platformRequest() {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, expected);
        // A null and an empty QByteArray compare equal, so the rows do not tell these two kinds of
        // "no request" apart.
        QCOMPARE(desktop::platformRequest(qpa, waylandDisplay, sessionType), expected);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
