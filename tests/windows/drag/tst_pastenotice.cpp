// SPDX-License-Identifier: MIT
// The palette's titles in a title bar with little room (Qt's own, under GNOME): what happened
// stays readable, the face gives way first.

#include <QFont>
#include <QFontMetrics>
#include <QTest>

#include "windows/drag/pastenotice.h"

using windows::PasteNotice;

Q_DECLARE_METATYPE(PasteNotice)

class TestPasteNotice final : public QObject {
    Q_OBJECT
  private slots:
    void fitTitle_data() {
        QTest::addColumn<PasteNotice>("notice");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shown");  // "full", "short" (face and short words),
                                             // "words" (the short words alone) or "cut"
        const QString smile = QStringLiteral(" (^o^) ");
        const QString wide = QStringLiteral(" ＼(^o^)／ ﾍ(ﾟ∀ﾟﾍ) (ｰ_ｰ#) ♡ ");
        QTest::newRow("room enough: the whole title")
            << PasteNotice::Armed << smile << 1000 << "full";
        QTest::newRow("armed, less room: the short words after the face")
            << PasteNotice::Armed << smile << 110 << "short";
        QTest::newRow("armed, a long face: the words alone")
            << PasteNotice::Armed << wide << 110 << "words";
        QTest::newRow("refused, little room: the words alone")
            << PasteNotice::Refused << smile << 56 << "words";
        QTest::newRow("taken, little room: the words alone")
            << PasteNotice::Taken << smile << 56 << "words";
        QTest::newRow("the plain face, too long: cut") << PasteNotice::Face << wide << 100 << "cut";
    }
    void fitTitle() {
        QFETCH(PasteNotice, notice);
        QFETCH(QString, face);
        QFETCH(int, room);
        QFETCH(QString, shown);
        QFont font;
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        const windows::PaletteTitle title = windows::noticeTitle(notice, face);
        const QString fitted = windows::fitTitle(title, room, metrics);
        if (shown == "full") {
            QCOMPARE(fitted, title.full());
            return;
        }
        QVERIFY2(metrics.horizontalAdvance(fitted) <= room, qPrintable(fitted));
        if (shown == "short") QCOMPARE(fitted, title.face + title.shortWords);
        if (shown == "words") QCOMPARE(fitted, title.shortWords.trimmed());
        if (shown == "cut") {
            QVERIFY2(fitted.endsWith(QChar(0x2026)), qPrintable(fitted));
            QVERIFY2(title.face.startsWith(fitted.chopped(1)), qPrintable(fitted));
        }
        // The whole sentence is still there for the tooltip.
        if (notice != PasteNotice::Face) QVERIFY(title.toolTip.contains(face.trimmed()));
    }
};

QTEST_MAIN(TestPasteNotice)
#include "tst_pastenotice.moc"
