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
        QTest::addColumn<bool>("whole");
        const QString smile = QStringLiteral(" (^o^) ");
        const QString wide = QStringLiteral(" ＼(^o^)／ ﾍ(ﾟ∀ﾟﾍ) (ｰ_ｰ#) ♡ ");
        QTest::newRow("room enough: the whole title")
            << PasteNotice::Armed << smile << 1000 << true;
        QTest::newRow("armed, little room: the short words, the face whole")
            << PasteNotice::Armed << smile << 100 << false;
        QTest::newRow("armed, a long face: cut before the words")
            << PasteNotice::Armed << wide << 100 << false;
        QTest::newRow("refused, a long face") << PasteNotice::Refused << wide << 100 << false;
        QTest::newRow("taken, a long face") << PasteNotice::Taken << wide << 100 << false;
        QTest::newRow("the plain face, too long: cut") << PasteNotice::Face << wide << 100 << false;
    }
    void fitTitle() {
        QFETCH(PasteNotice, notice);
        QFETCH(QString, face);
        QFETCH(int, room);
        QFETCH(bool, whole);
        QFont font;
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        const windows::PaletteTitle title = windows::noticeTitle(notice, face);
        const QString fitted = windows::fitTitle(title, room, metrics);
        if (whole) {
            QCOMPARE(fitted, title.full());
            return;
        }
        QVERIFY2(metrics.horizontalAdvance(fitted) <= room, qPrintable(fitted));
        // What happened is said in full, after as much of the face as fits.
        QVERIFY2(fitted.endsWith(title.shortWords), qPrintable(fitted));
        const QString shownFace = fitted.chopped(title.shortWords.size());
        if (shownFace == title.face) return;
        QVERIFY2(shownFace.endsWith(QChar(0x2026)), qPrintable(fitted));
        QVERIFY2(title.face.startsWith(shownFace.chopped(1)), qPrintable(fitted));
        // The whole sentence is still there for the tooltip.
        QVERIFY(notice == PasteNotice::Face || title.toolTip.contains(face.trimmed()));
    }
};

QTEST_MAIN(TestPasteNotice)
#include "tst_pastenotice.moc"
