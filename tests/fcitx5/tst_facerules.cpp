// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fcitx5/facecommitprotocol.h"
#include "fcitx5/facerules.h"
#include "fcitx5/keyfile.h"

using namespace facecommit;
using namespace Qt::StringLiterals;

/** The addon's own checks: the text it takes, the field it writes into, its pace and key. */
class TestFaceRules final : public QObject {
    Q_OBJECT
  private slots:
    void checkText_data();
    void checkText();
    void judgeField_data();
    void judgeField();
    void fieldKinds_data();
    void fieldKinds();
    void rateLimit();
    void keyFile();
    void keyFolderRefused_data();
    void keyFolderRefused();
};

void TestFaceRules::checkText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("a face") << QByteArray(" (^o^) ") << QByteArray();
    QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x8E\x89") << QByteArray();
    QTest::newRow("1024 bytes") << QByteArray(1024, 'a') << QByteArray();
    QTest::newRow("1025 bytes") << QByteArray(1025, 'a') << QByteArray(reason::kTooLong);
    QTest::newRow("empty") << QByteArray() << QByteArray(reason::kEmpty);
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QByteArray(reason::kControl);
    QTest::newRow("carriage return") << QByteArray("a\r") << QByteArray(reason::kControl);
    QTest::newRow("C1 as UTF-8") << QByteArray("\xC2\x9B") << QByteArray(reason::kControl);
    QTest::newRow("no-break space is no control") << QByteArray("\xC2\xA0") << QByteArray();
    QTest::newRow("line separator")
        << QByteArray("(^o^)\xE2\x80\xA8") << QByteArray(reason::kControl);
    QTest::newRow("paragraph separator")
        << QByteArray("\xE2\x80\xA9") << QByteArray(reason::kControl);
    QTest::newRow("ideographic space is text") << QByteArray("\xE3\x80\x80(^o^)") << QByteArray();
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray(reason::kNotUtf8);
    QTest::newRow("overlong three bytes")
        << QByteArray("\xE0\x80\xAF") << QByteArray(reason::kNotUtf8);
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray(reason::kNotUtf8);
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QByteArray(reason::kNotUtf8);
    QTest::newRow("cut at the end") << QByteArray("(^o^)\xE3\x81") << QByteArray(reason::kNotUtf8);
    QTest::newRow("lone continuation") << QByteArray("\x80") << QByteArray(reason::kNotUtf8);
}

void TestFaceRules::checkText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, reason);
    const std::string_view got = facecommit::checkText({text.constData(), size_t(text.size())});
    QCOMPARE(QByteArray(got.data(), qsizetype(got.size())), reason);
}

void TestFaceRules::judgeField_data() {
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("kind");  // 1: sensitive, 2: without the input method, 4: unknown
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QByteArray>("reason");
    const int commit = int(Verdict::Commit), wait = int(Verdict::Wait);
    QTest::newRow("any program") << true << QByteArray("mousepad") << 0 << QStringList() << commit
                                 << QByteArray(reason::kCommitted);
    // The compositor's input method and XIM name no program: it could be one of ours.
    QTest::newRow("no name given by the frontend")
        << true << QByteArray() << 0 << QStringList() << int(Verdict::Refuse)
        << QByteArray(reason::kUnnamed);
    QTest::newRow("nothing focused")
        << false << QByteArray() << 0 << QStringList() << wait << QByteArray(reason::kNoFocus);
    QTest::newRow("ours, even a password field")
        << true << QByteArray("picoran") << 1 << QStringList() << wait
        << QByteArray(reason::kOwnWindow);
    QTest::newRow("ours though named")
        << true << QByteArray("picoran") << 0 << QStringList{"picoran"} << wait
        << QByteArray(reason::kOwnWindow);
    QTest::newRow("ours by its app id") << true << QByteArray("io.github.picoran.Picoran") << 0
                                        << QStringList() << wait << QByteArray(reason::kOwnWindow);
    QTest::newRow("the caller's own") << true << QByteArray("tst-own") << 0 << QStringList() << wait
                                      << QByteArray(reason::kOwnWindow);
    QTest::newRow("not the named one")
        << true << QByteArray("xterm") << 0 << QStringList{"mousepad"} << wait
        << QByteArray(reason::kOtherProgram);
    QTest::newRow("a password field") << true << QByteArray("firefox") << 1 << QStringList()
                                      << int(Verdict::Refuse) << QByteArray(reason::kPassword);
    QTest::newRow("a field without the input method")
        << true << QByteArray("firefox") << 2 << QStringList() << int(Verdict::Refuse)
        << QByteArray(reason::kNoInputMethod);
    QTest::newRow("a field of unknown kind")
        << true << QByteArray("paste_target") << 4 << QStringList() << int(Verdict::Refuse)
        << QByteArray(reason::kUnknownKind);
    QTest::newRow("a password field that said so late")
        << true << QByteArray("paste_target") << 5 << QStringList() << int(Verdict::Refuse)
        << QByteArray(reason::kPassword);
    QTest::newRow("ours, of unknown kind") << true << QByteArray("picoran") << 4 << QStringList()
                                           << wait << QByteArray(reason::kOwnWindow);
}

void TestFaceRules::fieldKinds_data() {
    // Steps: "focus FLAGS" (the field's capability flags as it takes the focus), "caps OLD"
    // (its flags change from OLD), "key" (it typed a key), "gone" (destroyed; its address may
    // come back).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<bool>("said");
    QTest::newRow("made by its focus, its frontend's own flags")
        << QStringList{"focus 0", "caps 0"} << true << false;
    QTest::newRow("made by its focus, not yet any flags")
        << QStringList{"focus 0"} << true << false;
    QTest::newRow("focused again")
        << QStringList{"focus 0", "caps 0", "focus e000800072"} << false << false;
    QTest::newRow("its hints came")
        << QStringList{"focus 0", "caps 0", "caps e000800072"} << false << false;
    QTest::newRow("flags before the focus")
        << QStringList{"caps 0", "focus e000000012"} << false << false;
    QTest::newRow("made by its focus, then typed")
        << QStringList{"focus 0", "caps 0", "key"} << false << true;
    QTest::newRow("typed, then focused again")
        << QStringList{"focus 0", "caps 0", "key", "focus e000800072"} << false << true;
    QTest::newRow("gone, its address made anew")
        << QStringList{"focus 0", "caps 0", "gone", "caps 0", "focus e000000012"} << false << false;
    QTest::newRow("typed, gone, its address made anew")
        << QStringList{"focus 0", "key", "gone", "focus 0", "caps 0"} << true << false;
    QTest::newRow("never seen") << QStringList() << false << false;
}

void TestFaceRules::fieldKinds() {
    QFETCH(QStringList, steps);
    QFETCH(bool, unknown);
    QFETCH(bool, said);
    FieldKinds kinds;
    int field = 0, other = 0;
    kinds.focusIn(&other, 0);  // another field's fate is its own
    for (const QString& step : steps) {
        const QStringList words = step.split(u' ');
        const std::uint64_t flags = words.value(1).toULongLong(nullptr, 16);
        if (words[0] == u"focus")
            kinds.focusIn(&field, flags);
        else if (words[0] == u"caps")
            kinds.capabilityChanged(&field, flags);
        else if (words[0] == u"key")
            kinds.keyTyped(&field);
        else
            kinds.destroyed(&field);
    }
    QCOMPARE(kinds.isUnknown(&field), unknown);
    QCOMPARE(kinds.hasSaid(&field), said);
    QVERIFY(kinds.isUnknown(&other));
    QVERIFY(!kinds.hasSaid(&other));
}

void TestFaceRules::judgeField() {
    QFETCH(bool, focused);
    QFETCH(QByteArray, program);
    QFETCH(int, kind);
    QFETCH(QStringList, programs);
    QFETCH(int, verdict);
    QFETCH(QByteArray, reason);
    std::vector<std::string> names;
    for (const QString& name : programs) names.push_back(name.toStdString());
    const FieldVerdict got = facecommit::judgeField(
        focused, program.toStdString(), {(kind & 1) != 0, (kind & 2) != 0, (kind & 4) != 0}, names,
        "tst-own");
    QCOMPARE(int(got.verdict), verdict);
    QCOMPARE(QByteArray(got.reason.data(), qsizetype(got.reason.size())), reason);
}

void TestFaceRules::rateLimit() {
    RateLimit limit;
    QVERIFY(limit.allow(5'000'000));
    QVERIFY(!limit.allow(5'000'000 + kMinIntervalUs - 1));
    // A refused call does not push the next allowed one further out.
    QVERIFY(limit.allow(5'000'000 + kMinIntervalUs));
    // The first call is let through whatever the clock says.
    RateLimit fresh;
    QVERIFY(fresh.allow(0));
}

void TestFaceRules::keyFile() {
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    std::string error;
    const std::string first = writeKeyFile(runtime.path().toStdString(), &error);
    QVERIFY2(!first.empty(), error.c_str());
    const QString path = runtime.filePath(QLatin1String(kKeyFile));
    struct stat info = {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // A new load writes a new key; the old holder's removal then leaves it alone.
    const std::string second = writeKeyFile(runtime.path().toStdString(), &error);
    QVERIFY(!second.empty() && second != first);
    removeKeyFile(runtime.path().toStdString(), first);
    QVERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toStdString(), second);
    removeKeyFile(runtime.path().toStdString(), second);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(runtime.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), {});
}

void TestFaceRules::keyFolderRefused_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::newRow("no runtime folder") << QString() << 0700;
    QTest::newRow("open to the group") << u"group"_s << 0770;
    QTest::newRow("open to everyone") << u"world"_s << 0777;
    QTest::newRow("relative") << u"./relative"_s << 0700;
}

void TestFaceRules::keyFolderRefused() {
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QTemporaryDir base;
    QString path = folder;
    if (!folder.isEmpty() && !folder.startsWith(u'.')) {
        path = base.filePath(folder);
        QVERIFY(QDir().mkdir(path));
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    std::string error;
    QVERIFY(writeKeyFile(path.toStdString(), &error).empty());
    QVERIFY(!error.empty());
    if (!path.isEmpty() && !folder.startsWith(u'.'))
        QVERIFY(!QFile::exists(path + u'/' + QLatin1String(kKeyFile)));
}

QTEST_GUILESS_MAIN(TestFaceRules)
#include "tst_facerules.moc"
