// SPDX-License-Identifier: MIT
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "kao/facelibrary.h"
#include "store/files/datafiles.h"
#include "store/files/facereadings.h"
#include "store/ime/quickphrasefile.h"
#include "store/user/userfaces.h"
#include "system/fcitxclient.h"
#include "windows/exchange/quickphrasesync.h"

using namespace Qt::StringLiterals;

using store::FaceReadingsList;

namespace {

// Faces a quick-phrase file could mangle: spaces at both ends, backslashes, double quotes,
// characters code page 932 has no form for; two faces under one key.
const FaceReadingsList kFaces = {
    {u" (^_^) "_s, {u"すぺーす"_s}},   {u"\\(^o^)/"_s, {u"ばんざい"_s}},
    {u"(\"ﾟдﾟ\")"_s, {u"びっくり"_s}}, {u"\\\"\\\\"_s, {u"りょうほう"_s}},
    {u"ʕ•ᴥ•ʔ"_s, {u"クマ"_s}},         {u"ᕕ( ᐛ )ᕗ"_s, {u"らーめん"_s}},
    {u"(^o^)"_s, {u"にこにこ"_s}},     {u"(^▽^)"_s, {u"にこにこ"_s}},
    {u"(-_-)"_s, {u"おわり"_s}},
};

}  // namespace

class TestQuickPhraseFcitx5 final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void faceArrivesExactly_data();
    void faceArrivesExactly();
    void libraryFacesAfterTheUsers();
    void turnedOffCommitsNothing();

  private:
    // Trigger, key, choice: what the user types; waits for the commit.
    QString typed(const QString& key, const QString& choice = QStringLiteral("1"));

    testing::FcitxServer m_server;
    testing::FcitxClient m_client;
    FaceReadingsList m_faces = kFaces;
    windows::QuickPhraseSync* m_sync = nullptr;
};

void TestQuickPhraseFcitx5::initTestCase() {
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_server.dataHome()));
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_client.create(&error), qPrintable(error));
    m_sync = new windows::QuickPhraseSync([this] { return m_faces; }, this);
    QCOMPARE(m_sync->path(), m_server.dataHome() + "/fcitx5/data/quickphrase.d/picoran.mb");
}

void TestQuickPhraseFcitx5::init() {
    m_faces = kFaces;
    m_sync->setEnabled(true);
    QVERIFY2(m_sync->lastError().isEmpty(), qPrintable(m_sync->lastError()));
    m_client.clearCommits();
}

QString TestQuickPhraseFcitx5::typed(const QString& key, const QString& choice) {
    m_client.clearCommits();
    if (!m_client.trigger() || !m_client.type(key) || !m_client.type(choice)) return "<no reply>";
    // The commit is sent before the reply to the key that made it: it is here already, to be
    // handed out by the event loop.
    const QDeadlineTimer deadline(5000);
    while (m_client.commits().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_client.commits().join(QStringLiteral("|"));
}

void TestQuickPhraseFcitx5::faceArrivesExactly_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("face");
    QTest::newRow("spaces at both ends") << "supe-su"
                                         << "1" << u" (^_^) "_s;
    QTest::newRow("backslash") << "banzai"
                               << "1" << u"\\(^o^)/"_s;
    QTest::newRow("double quotes") << "bikkuri"
                                   << "1" << u"(\"ﾟдﾟ\")"_s;
    QTest::newRow("backslash before quote") << "ryouhou"
                                            << "1" << u"\\\"\\\\"_s;
    QTest::newRow("beyond code page 932, katakana reading") << "kuma"
                                                            << "1" << u"ʕ•ᴥ•ʔ"_s;
    QTest::newRow("long vowel key") << "ra-men"
                                    << "1" << u"ᕕ( ᐛ )ᕗ"_s;
    QTest::newRow("second face of a key") << "nikoniko"
                                          << "2" << u"(^▽^)"_s;
    QTest::newRow("first face of a key") << "nikoniko"
                                         << "1" << u"(^o^)"_s;
}

void TestQuickPhraseFcitx5::faceArrivesExactly() {
    QFETCH(QString, key);
    QFETCH(QString, choice);
    QFETCH(QString, face);
    QCOMPARE(typed(key, choice), face);
}

void TestQuickPhraseFcitx5::libraryFacesAfterTheUsers() {
    // The whole shipped library after a face of the user's filed under one of its readings.
    const kao::FaceLibrary library = store::loadFaceLibrary();
    QVERIFY(!library.isEmpty());
    QString laughing;
    for (int i = 0; i < library.size() && laughing.isEmpty(); ++i)
        if (library.at(i).readings.contains(u"わらい"_s)) laughing = library.at(i).face;
    QVERIFY(!laughing.isEmpty());
    m_faces = store::withLibraryFaces({{u"(o_o)"_s, {u"わらい"_s}}}, library);
    QSignalSpy changed(m_sync, &windows::QuickPhraseSync::fileChanged);
    m_sync->facesChanged();
    QVERIFY(changed.wait(5000));
    QCOMPARE(typed("warai", "1"), u"(o_o)"_s);
    QCOMPARE(typed("warai", "2"), laughing);
}

void TestQuickPhraseFcitx5::turnedOffCommitsNothing() {
    // A change while on is written after the pause and read again by the input method.
    m_faces.append({u"(=^・^=)"_s, {u"ねこ"_s}});
    m_sync->facesChanged();
    QSignalSpy changed(m_sync, &windows::QuickPhraseSync::fileChanged);
    QVERIFY(changed.wait(5000));
    QCOMPARE(typed("neko"), u"(=^・^=)"_s);

    // Another file in the folder is not ours to touch.
    const QString other = QFileInfo(m_sync->path()).dir().filePath("other.mb");
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("sonota \"(o_o)\"\n");
    file.close();

    m_sync->setEnabled(false);
    QVERIFY(!QFile::exists(m_sync->path()));
    QVERIFY(QFile::exists(other));
    m_sync->facesChanged();  // no write while off

    // The key now finds nothing: the digit is typed into the phrase and Escape drops it.
    m_client.clearCommits();
    QVERIFY(m_client.trigger() && m_client.type("banzai1") && m_client.escape());
    // A commit that is known to come shows that none came before it.
    QCOMPARE(typed("sonota"), "(o_o)");
    QVERIFY(!QFile::exists(m_sync->path()));
    QFile::remove(other);
}

QTEST_GUILESS_MAIN(TestQuickPhraseFcitx5)
#include "tst_quickphrase_fcitx5.moc"
