// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>

#include "kao/facehistory.h"

using kao::FaceHistory;

class TestFaceHistory final : public QObject {
    Q_OBJECT
  private slots:
    void add_data() {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("newestFirst");
        QTest::newRow("newest first")
            << QStringList{" (^o^) ", " (;_;) "} << QStringList{" (;_;) ", " (^o^) "};
        QTest::newRow("sent again moves to the front")
            << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
        QTest::newRow("twice in a row is once") << QStringList{"a", "a"} << QStringList{"a"};
        QTest::newRow("blank texts are no faces")
            << QStringList{"", "  ", "a", "\t"} << QStringList{"a"};
        QTest::newRow("spaces count: as copied")
            << QStringList{" a ", "a"} << QStringList{"a", " a "};
    }
    void add() {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, newestFirst);
        FaceHistory history;
        for (const QString& face : sent) history.add(face);
        QCOMPARE(history.faces(), newestFirst);
    }

    void theOldestFallsOffPastTheLimit() {
        FaceHistory history;
        for (int i = 0; i < FaceHistory::kMaxFaces + 5; ++i) history.add(QString::number(i));
        QCOMPARE(history.faces().size(), FaceHistory::kMaxFaces);
        QCOMPARE(history.faces().first(), QString::number(FaceHistory::kMaxFaces + 4));
        QCOMPARE(history.faces().last(), QStringLiteral("5"));
    }

    void loadingKeepsTheRules() {
        FaceHistory history;
        QSignalSpy changed(&history, &FaceHistory::changed);
        QStringList stored{"a", "", "b", "a"};
        for (int i = 0; i < 40; ++i) stored << QStringLiteral("x%1").arg(i);
        history.setFaces(stored);
        QCOMPARE(history.faces().size(), FaceHistory::kMaxFaces);
        QCOMPARE(history.faces().mid(0, 3), (QStringList{"a", "b", "x0"}));
        QCOMPARE(changed.size(), 1);
        history.setFaces(stored);
        QCOMPARE(changed.size(), 1);  // the same again is no change
    }
};

QTEST_GUILESS_MAIN(TestFaceHistory)
#include "tst_facehistory.moc"
