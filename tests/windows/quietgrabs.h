// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace fixture {

/** Popup menus under the offscreen platform warn about grabbing on every event; drop those. */
inline void quietGrabWarnings() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith(QLatin1String("This plugin does not support"))) return;
            previous(type, context, text);
        });
}

}  // namespace fixture

/** QTEST_MAIN with the grab warnings dropped. */
#define FIXTURE_TEST_MAIN(TestClass)            \
    int main(int argc, char** argv) {           \
        fixture::quietGrabWarnings();           \
        QApplication app(argc, argv);           \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
