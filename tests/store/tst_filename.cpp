// SPDX-License-Identifier: MIT
#include <QTest>

#include "store/files/filename.h"

// A name goes to text and back to the same bytes, whatever they are.
class TestFileName final : public QObject {
    Q_OBJECT
  private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("a.pcr") << "a.pcr";
        QTest::newRow("UTF-8") << QByteArray("顔😀.pcr") << "顔😀.pcr";
        // One replacement character is shown for each byte that does not decode, not one for each
        // broken sequence.
        QTest::newRow("code page 932") << QByteArray("\x8a\xe7.pcr") << "\uFFFD\uFFFD.pcr";
        QTest::newRow("cut UTF-8 sequence") << QByteArray("\xe9\xa1.pcr") << "\uFFFD\uFFFD.pcr";
        // An overlong form must not decode to a plain slash, which would encode back to one byte
        // instead of these two.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "\uFFFD\uFFFD";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << "\uFFFD\uFFFD\uFFFD\uFFFD";
        // In rising order no lead byte is followed by a continuation byte, so all 128 bytes fail
        // one by one.
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b <= 0xFF; ++b) all += char(b);
            return all;
        }() << QString(128, QChar::ReplacementCharacter);
    }
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString text = store::decodeFileName(bytes);
        QCOMPARE(store::encodeFileName(text), bytes);
        QCOMPARE(store::displayFileName(text), shown);
        // The flag can be derived from the shown text because no row holds a genuine U+FFFD: a
        // replacement character here stands for a byte that did not decode.
        QCOMPARE(store::hasKeptBytes(text), shown.contains(QChar::ReplacementCharacter));
    }
};

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"
