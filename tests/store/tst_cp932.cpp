// SPDX-License-Identifier: MIT
#include <QTest>

#include "store/files/cp932.h"

namespace cp932 = store::cp932;

namespace {
QString standIn() {
    return QString(QChar(cp932::kAnsi255));
}
}  // namespace

class TestCp932 final : public QObject {
    Q_OBJECT
  private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
};

void TestCp932::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unencodable");
    QTest::newRow("fullwidth tilde") << QStringLiteral(u"\uFF5E") << QByteArray("\x81\x60") << 0;
    QTest::newRow("wave dash written") << QStringLiteral(u"\u301C") << QByteArray("\x81\x60") << 0;
    QTest::newRow("fullwidth backslash")
        << QStringLiteral(u"\uFF3C") << QByteArray("\x81\x5F") << 0;
    QTest::newRow("backslash") << QStringLiteral("\\") << QByteArray("\x5C") << 0;
    QTest::newRow("circled one") << QStringLiteral(u"\u2460") << QByteArray("\x87\x40") << 0;
    QTest::newRow("small roman one") << QStringLiteral(u"\u2170") << QByteArray("\xFA\x40") << 0;
    QTest::newRow("halfwidth ri") << QStringLiteral(u"\uFF98") << QByteArray("\xD8") << 0;
    QTest::newRow("halfwidth full stop") << QStringLiteral(u"\uFF61") << QByteArray("\xA1") << 0;
    QTest::newRow("eighth note") << QStringLiteral(u"\u266A") << QByteArray("\x81\xF4") << 0;
    QTest::newRow("white circle") << QStringLiteral(u"\u25CB") << QByteArray("\x81\x9B") << 0;
    QTest::newRow("phi") << QStringLiteral(u"\u03C6") << QByteArray("\x83\xD3") << 0;
    QTest::newRow("hiragana iteration") << QStringLiteral(u"\u309E") << QByteArray("\x81\x55") << 0;
    QTest::newRow("yen sign written") << QStringLiteral(u"\u00A5") << QByteArray("\x5C") << 0;
    QTest::newRow("bullet has no form") << QStringLiteral(u"\u2022") << QByteArray("?") << 1;
    QTest::newRow("ansi 255 stand-in") << standIn() << QByteArray("\xFF") << 0;
    QTest::newRow("trail byte 5C")
        << QStringLiteral(u"表ソ") << QByteArray("\x95\x5C\x83\x5C") << 0;
    QTest::newRow("emoji is one character")
        << QStringLiteral(u"a\U0001F600b") << QByteArray("a?b") << 1;
    QTest::newRow("lone high surrogate at end") << QString(QChar(0xD83D)) << QByteArray("?") << 1;
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) + "x" << QByteArray("?x") << 1;
    QTest::newRow("mixed") << QStringLiteral(u"•(^_^)•") + standIn() << QByteArray("?(^_^)?\xFF")
                           << 2;
    QTest::newRow("empty") << QString() << QByteArray() << 0;
}

void TestCp932::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, unencodable);
    int missing = -1;
    QCOMPARE(cp932::encode(text, &missing).toHex(' '), bytes.toHex(' '));
    QCOMPARE(missing, unencodable);
    QCOMPARE(cp932::encode(text), bytes);
}

void TestCp932::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar(0xFFFD));
    QTest::newRow("81 60") << QByteArray("\x81\x60") << QStringLiteral(u"\uFF5E");
    QTest::newRow("81 5F") << QByteArray("\x81\x5F") << QStringLiteral(u"\uFF3C");
    QTest::newRow("5C") << QByteArray("\x5C") << QStringLiteral("\\");
    QTest::newRow("87 40") << QByteArray("\x87\x40") << QStringLiteral(u"\u2460");
    QTest::newRow("FA 40") << QByteArray("\xFA\x40") << QStringLiteral(u"\u2170");
    QTest::newRow("D8") << QByteArray("\xD8") << QStringLiteral(u"\uFF98");
    QTest::newRow("A1") << QByteArray("\xA1") << QStringLiteral(u"\uFF61");
    QTest::newRow("81 F4") << QByteArray("\x81\xF4") << QStringLiteral(u"\u266A");
    QTest::newRow("81 9B") << QByteArray("\x81\x9B") << QStringLiteral(u"\u25CB");
    QTest::newRow("83 D3") << QByteArray("\x83\xD3") << QStringLiteral(u"\u03C6");
    QTest::newRow("81 55") << QByteArray("\x81\x55") << QStringLiteral(u"\u309E");
    QTest::newRow("FF is the stand-in") << QByteArray(
                                               "a\xFF"
                                               "b")
                                        << "a" + standIn() + "b";
    QTest::newRow("80 invalid") << QByteArray("\x80") << bad;
    QTest::newRow("A0 invalid") << QByteArray("\xA0") << bad;
    QTest::newRow("FD FE invalid") << QByteArray("\xFD\xFE") << bad + bad;
    QTest::newRow("lead byte at end") << QByteArray("a\x81") << "a" + bad;
    QTest::newRow("stray lead keeps the quote") << QByteArray("\x81\x22") << bad + "\"";
    QTest::newRow("lead byte before FF") << QByteArray("\x81\xFF") << bad + standIn();
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestCp932::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(cp932::decode(bytes), text);
}

void TestCp932::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("face") << QStringLiteral(u"（＾ω＾）ﾉ～♪");
    QTest::newRow("long") << QStringLiteral(u"ピコラン顔文字 1.10 ①ⅰ表ソ＼").repeated(300);
    QTest::newRow("ascii with quote stand-in") << "say " + standIn() + "hi" + standIn();
}

void TestCp932::roundTrip() {
    QFETCH(QString, text);
    int missing = -1;
    QCOMPARE(cp932::decode(cp932::encode(text, &missing)), text);
    QCOMPARE(missing, 0);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
