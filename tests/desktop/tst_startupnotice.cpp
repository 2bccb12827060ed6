// SPDX-License-Identifier: MIT
#include <QTest>
#include <optional>

#include "desktop/x11/startupnotice.h"

using Time = std::optional<unsigned long>;
// Lets QTest store the optional in a data column; an empty Time is the expected answer for an id
// that yields no time.
Q_DECLARE_METATYPE(Time)

// A startup id comes from whatever started the other process: only a well-formed time is
// taken from it, and it goes back out to the window system quoted.
class TestStartupNotice final : public QObject {
    Q_OBJECT
  private slots:
    void theTimeOfTheLaunch_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<Time>("time");
        QTest::newRow("a launcher's id")
            << QByteArray("openbox-12-host-xterm-0_TIME4711") << Time(4711);
        QTest::newRow("the last _TIME counts") << QByteArray("a_TIME1_TIME22") << Time(22);
        QTest::newRow("the largest X time") << QByteArray("x_TIME4294967295") << Time(4294967295UL);
        // One more than the row above, 2^32 - 1. Where unsigned long has 64 bits the number still
        // fits the type, so converting it without error is not enough to accept it.
        QTest::newRow("past 32 bits") << QByteArray("x_TIME4294967296") << Time();
        // The value would be 1, but there are eleven digits, one more than the largest X time has.
        // The length is limited as well as the value.
        QTest::newRow("too many digits") << QByteArray("x_TIME00000000001") << Time();
        // Zero is CurrentTime in X11, which stands for no particular time.
        QTest::newRow("zero means none") << QByteArray("x_TIME0") << Time();
        QTest::newRow("no digits") << QByteArray("x_TIME") << Time();
        QTest::newRow("not digits to the end") << QByteArray("x_TIME12abc") << Time();
        // Number parsers such as strtoul accept a sign, so the digits have to be checked as
        // digits.
        QTest::newRow("a sign") << QByteArray("x_TIME-5") << Time();
        QTest::newRow("no time") << QByteArray("4711") << Time();
        QTest::newRow("empty") << QByteArray() << Time();
    }
    void theTimeOfTheLaunch() {
        QFETCH(QByteArray, id);
        QFETCH(Time, time);
        QCOMPARE(desktop::startupIdTime(id), time);
    }

    void theRemoveMessage_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("message");
        // The zero byte at the end belongs to the message. The length is given because QByteArray
        // would otherwise stop at that byte and drop it: 20 characters and the zero make 21.
        QTest::newRow("plain") << QByteArray("a_TIME1")
                               << QByteArray("remove: ID=\"a_TIME1\"\0", 21);
        // The five bytes of the id grow to seven, as the quote and the backslash each get a
        // backslash in front. Unescaped, the quote would end the ID value early.
        QTest::newRow("quote and backslash escaped")
            << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"\0", 21);
    }
    void theRemoveMessage() {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, message);
        QCOMPARE(desktop::startupRemoveMessage(id), message);
    }
};

QTEST_GUILESS_MAIN(TestStartupNotice)
#include "tst_startupnotice.moc"
