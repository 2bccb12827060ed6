// SPDX-License-Identifier: MIT
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "kao/facelibrary.h"
#include "store/ime/imedictionary.h"
#include "store/user/userfaces.h"
#include "store/user/userreadings.h"
#include "windows/exchange/faceexchange.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

using fixture::ScriptedPrompts;
using store::Area;

namespace {

// The number before " 個" after the text, in a box's text; -1 when it says no such thing.
int countAfter(const QString& text, const QString& before) {
    const qsizetype at = text.indexOf(before);
    if (at < 0) return -1;
    const qsizetype from = at + before.size();
    return text.mid(from, text.indexOf(u' ', from) - from).toInt();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A library with a face the user has too, under the user's key and under another.
kao::FaceLibrary fixtureLibrary() {
    return kao::FaceLibrary::parse(
        "[笑う]\n"
        "(^o^)\tわらい にこにこ\tsmile\n"
        "(^_^)\tにこにこ\tsmile\n"
        "[動物]\n"
        "ʕ•ᴥ•ʔ\tくま\tbear\n");
}

}  // namespace

class TestFaceExchange final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menusBesideTheOriginalItems();
    void optionWritesAndRemovesPhraseFile();
    void libraryFacesOnlyWhenAsked_data();
    void libraryFacesOnlyWhenAsked();
    void importShowsCountsAndAddsNewFacesOnly();
    void importOfNothingNew();
    void importTellsAndKeepsTheLimit_data();
    void importTellsAndKeepsTheLimit();
    void exportWritesChosenFormat_data();
    void exportWritesChosenFormat();

  private:
    // As the picker gives them, one face at a time.
    void giveReadings(const store::UserReadings& readings) {
        for (auto it = readings.cbegin(); it != readings.cend(); ++it)
            QCOMPARE(m_windows->userFaces->setReadings(it.key(), it.value()),
                     store::UserFaces::Change::Made);
    }

    QTemporaryDir m_data;
    std::unique_ptr<fixture::FreshStoreFolder> m_folder;
    std::unique_ptr<fixture::Windows> m_windows;
    std::unique_ptr<windows::FaceExchange> m_exchange;
};

void TestFaceExchange::initTestCase() {
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

void TestFaceExchange::init() {
    m_folder = std::make_unique<fixture::FreshStoreFolder>();
    m_windows = std::make_unique<fixture::Windows>();
    m_windows->kaoSlots.setSlot(0, {"", "(", "^", "o", "^", "", ")", ""});
    m_windows->kaoSlots.refreshKaoButton(0);
    m_exchange = std::make_unique<windows::FaceExchange>(m_windows->main.get(), m_windows->kaoSlots,
                                                         *m_windows->userFaces, *m_windows->store);
    m_exchange->addToMenus(m_windows->main->findChild<QMenu*>("mnuFile"),
                           m_windows->main->findChild<QMenu*>("mnuTool"));
}

void TestFaceExchange::cleanup() {
    m_exchange.reset();
    m_windows.reset();
    m_folder.reset();
    QDir(m_data.path() + "/fcitx5").removeRecursively();
}

void TestFaceExchange::menusBesideTheOriginalItems() {
    const QMenu* file = m_windows->main->findChild<QMenu*>("mnuFile");
    QStringList captions;
    for (QAction* a : file->actions()) captions << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(captions,
             (QStringList{u"新規作成(&N)..."_s, u"読込(&O)..."_s, u"保存(&S)..."_s,
                          u"一部保存(&P)..."_s, "-", u"顔文字を取り込む..."_s,
                          u"辞書ファイルに書き出す..."_s, "-", u"ピコラン顔文字の終了(&X)"_s}));
    const QMenu* tools = m_windows->main->findChild<QMenu*>("mnuTool");
    const QList<QAction*> items = tools->actions();
    QCOMPARE(items.mid(items.size() - 2),
             (QList<QAction*>{m_exchange->mnuImePhrase(), m_exchange->mnuImeLibrary()}));
    QCOMPARE(m_exchange->mnuImeLibrary()->text(), u"ライブラリの顔文字も登録"_s);
    for (QAction* option : {m_exchange->mnuImePhrase(), m_exchange->mnuImeLibrary()}) {
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
    }
}

void TestFaceExchange::optionWritesAndRemovesPhraseFile() {
    giveReadings({{"(^o^)", {u"わらい"_s}}, {"(;_;)", {u"なく"_s}}});
    const QString path = m_data.path() + "/fcitx5/data/quickphrase.d/picoran.mb";
    const QString other = m_data.path() + "/fcitx5/data/quickphrase.d/mine.mb";
    QCOMPARE(m_exchange->phraseSync().path(), path);

    m_exchange->mnuImePhrase()->trigger();
    QCOMPARE(readAll(path), QByteArray("warai \"(^o^)\"\nnaku \"(;_;)\"\n"));
    QVERIFY(m_windows->store->readBool(Area::Picoran, "formmain", "imekao", false));
    QFile mine(other);
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();

    // Readings given, and then a slot taking a face with a reading, rewrite the file once the
    // changes settle.
    QSignalSpy written(&m_exchange->phraseSync(), &windows::QuickPhraseSync::fileChanged);
    giveReadings({{"(;_;)", {}}, {"(-_-)", {u"ねむい"_s}}, {"(=_=)", {u"ねる"_s}}});
    QVERIFY(written.wait(5000));
    QCOMPARE(written.count(), 1);
    QCOMPARE(readAll(path), QByteArray("warai \"(^o^)\"\nnemui \"(-_-)\"\nneru \"(=_=)\"\n"));
    m_windows->kaoSlots.setSlot(1, {"", "(", "=", "_", "=", "", ")", ""});
    m_windows->kaoSlots.refreshKaoButton(1);
    m_windows->kaoSlots.refreshKaoButton(1);
    QVERIFY(written.wait(5000));
    QCOMPARE(written.count(), 2);
    QCOMPARE(readAll(path), QByteArray("warai \"(^o^)\"\nneru \"(=_=)\"\nnemui \"(-_-)\"\n"));

    m_exchange->mnuImePhrase()->trigger();
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(other));
    QVERIFY(!m_windows->store->readBool(Area::Picoran, "formmain", "imekao", true));

    // Stored on, the option is on again at the next start and keeps the file.
    m_exchange->setPhrasesEnabled(true);
    windows::FaceExchange again(m_windows->main.get(), m_windows->kaoSlots, *m_windows->userFaces,
                                *m_windows->store);
    again.addToMenus(nullptr, nullptr);
    QVERIFY(again.mnuImePhrase()->isChecked());
    QVERIFY(QFile::exists(path));
}

void TestFaceExchange::libraryFacesOnlyWhenAsked_data() {
    QTest::addColumn<bool>("library");
    QTest::addColumn<QByteArray>("phrases");
    QTest::addColumn<QByteArray>("dictionary");
    const QByteArray phrases = "warai \"(^o^)\"\nnikoniko \"(-_-)\"\n";
    const QByteArray dictionary = u"わらい\t(^o^)\t顔文字\nにこにこ\t(-_-)\t顔文字\n"_s.toUtf8();
    QTest::newRow("the user's faces only") << false << phrases << dictionary;
    QTest::newRow("the library's after the user's, no face twice under a key")
        << true << phrases + u"nikoniko \"(^o^)\"\nnikoniko \"(^_^)\"\nkuma \"ʕ•ᴥ•ʔ\"\n"_s.toUtf8()
        << dictionary + u"にこにこ\t(^o^)\t顔文字\nにこにこ\t(^_^)\t顔文字\nくま\tʕ•ᴥ•ʔ\t顔文字\n"_s
                            .toUtf8();
}

void TestFaceExchange::libraryFacesOnlyWhenAsked() {
    QFETCH(bool, library);
    QFETCH(QByteArray, phrases);
    QFETCH(QByteArray, dictionary);
    m_exchange->setLibrarySource(fixtureLibrary);
    // (^o^) is slot 0's face.
    giveReadings({{"(^o^)", {u"わらい"_s}}, {"(-_-)", {u"にこにこ"_s}}});
    const QString path = m_data.path() + "/fcitx5/data/quickphrase.d/picoran.mb";
    QAction* withLibrary = m_exchange->mnuImeLibrary();
    QVERIFY(!withLibrary->isEnabled());  // only while the faces go to the input method
    m_exchange->mnuImePhrase()->trigger();
    QVERIFY(withLibrary->isEnabled());
    if (library) {
        QSignalSpy written(&m_exchange->phraseSync(), &windows::QuickPhraseSync::fileChanged);
        withLibrary->trigger();
        QVERIFY(written.wait(5000));
    }
    QCOMPARE(readAll(path), phrases);
    QCOMPARE(m_windows->store->readBool(Area::Picoran, "formmain", "imelibrary", false), library);

    // The dictionary export writes the same faces.
    const QString exported = m_data.filePath("faces.txt");
    m_windows->prompts.picks.fileNames << exported;
    m_windows->prompts.picks.fileFilter = 0;
    m_exchange->mnuExport()->trigger();
    QCOMPARE(readAll(exported), dictionary);

    // At the next start the stored choice holds; the library is not read during the start.
    QFile::remove(path);
    windows::FaceExchange again(m_windows->main.get(), m_windows->kaoSlots, *m_windows->userFaces,
                                *m_windows->store);
    again.setLibrarySource(fixtureLibrary);
    again.addToMenus(nullptr, nullptr);
    QCOMPARE(again.mnuImeLibrary()->isChecked(), library);
    QVERIFY(again.mnuImeLibrary()->isEnabled());
    if (library) {
        QVERIFY(!QFile::exists(path));
        QSignalSpy written(&again.phraseSync(), &windows::QuickPhraseSync::fileChanged);
        QVERIFY(written.wait(5000));
    }
    QCOMPARE(readAll(path), phrases);

    // Without the first option the second waits, greyed, with its choice kept.
    again.mnuImePhrase()->trigger();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!again.mnuImeLibrary()->isEnabled());
    QCOMPARE(again.mnuImeLibrary()->isChecked(), library);
    QCOMPARE(m_windows->store->readBool(Area::Picoran, "formmain", "imelibrary", false), library);
}

void TestFaceExchange::importShowsCountsAndAddsNewFacesOnly() {
    // (T_T) has the user's own reading, (^o^) is a slot's face.
    giveReadings({{"(T_T)", {u"かなしい"_s}}});
    ScriptedPrompts& prompts = m_windows->prompts;
    prompts.picks.fileNames << QStringLiteral(FIXTURES "/list-lf.txt");
    prompts.answers << windows::Prompts::Ok;
    QSignalSpy stored(m_windows->userFaces.get(), &store::UserFaces::changed);
    m_exchange->mnuImport()->trigger();

    QCOMPARE(prompts.calls.size(), 3);
    QCOMPARE(prompts.calls.at(1).text,
             u"顔文字が 4 個見つかりました。\n新しい顔文字: 2 個、読み飛ばした行: 0 行。\n"
             u"新しい顔文字 2 個を取り込みますか？"_s);
    QCOMPARE(prompts.calls.at(2).text,
             u"顔文字を 2 個取り込みました。読みの付いた顔文字が 1 個増えました。"_s);
    QCOMPARE(prompts.calls.at(2).style, int(windows::Prompts::kOkInformation));
    QCOMPARE(store::loadUserFaces(*m_windows->store), (QStringList{"(;_;)", "(>_<)"}));
    const store::UserReadings readings = store::loadUserReadings(*m_windows->store);
    QCOMPARE(readings.value("(T_T)"), QStringList{u"かなしい"_s});  // not overwritten
    QCOMPARE(readings.value("(^o^)"), (QStringList{u"わらい"_s, u"にこにこ"_s}));
    QCOMPARE(stored.count(), 1);
}

void TestFaceExchange::importOfNothingNew() {
    ScriptedPrompts& prompts = m_windows->prompts;
    prompts.picks.fileNames << QStringLiteral(FIXTURES "/list-lf.txt")
                            << QStringLiteral(FIXTURES "/list-lf.txt");
    prompts.answers << windows::Prompts::Ok;
    m_exchange->importFaces();
    m_exchange->importFaces();
    QVERIFY(prompts.calls.constLast().text.endsWith(u"取り込む顔文字はありません。"_s));
    QCOMPARE(prompts.calls.constLast().style, int(windows::Prompts::kOkExclamation));
    QCOMPARE(store::loadUserFaces(*m_windows->store).size(), 3);

    prompts.picks.fileNames << QStringLiteral("/dev/null/none.txt");
    m_exchange->importFaces();
    QVERIFY(prompts.calls.constLast().text.startsWith(u"このファイルは読み込めません。"_s));
}

void TestFaceExchange::importTellsAndKeepsTheLimit_data() {
    QTest::addColumn<int>("held");          // faces taken in before
    QTest::addColumn<int>("heldReadings");  // faces with readings before, not among them
    QTest::addColumn<int>("inFile");        // new faces in the file, each with a reading
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("readingsKept");
    QTest::addColumn<QStringList>("told");  // parts of the question
    const int limit = store::kMaxUserFaces;
    const QString full = u"取り込んだ顔文字は %1 個まで持てます"_s.arg(limit);
    const QString readingsFull = u"読みを付けられる顔文字は %1 個までです"_s.arg(limit);
    QTest::newRow("below the limit: all of them, nothing said of it")
        << limit - 100 << 0 << 50 << 50 << 50 << QStringList{u"新しい顔文字 50 個を"_s};
    QTest::newRow("up to the limit exactly")
        << limit - 100 << 0 << 100 << 100 << 100 << QStringList{u"新しい顔文字 100 個を"_s};
    QTest::newRow("above the limit: the room there is, the rest told")
        << limit - 100 << 0 << 150 << 100 << 100
        << QStringList{full, u"（今 %1 個）"_s.arg(limit - 100), u"うち 50 個は取り込みません"_s,
                       u"新しい顔文字 100 個を"_s};
    QTest::newRow("the list full: nothing to take in, and why")
        << limit << 0 << 10 << 0 << 0
        << QStringList{full, u"（今 %1 個）"_s.arg(limit), u"うち 10 個は取り込みません"_s,
                       u"取り込む顔文字はありません"_s};
    QTest::newRow("readings at their limit: the faces, without their readings")
        << 0 << limit - 10 << 30 << 30 << 10
        << QStringList{readingsFull, u"20 個の顔文字の読みは取り込みません"_s,
                       u"新しい顔文字 30 個を"_s};
    QTest::newRow("a file of more faces than the limit: the lines past it told")
        << 0 << 0 << limit + 500 << limit << limit
        << QStringList{
               u"1 つのファイルから読む顔文字は %1 個までです。残りの 500 行は"_s.arg(limit),
               u"新しい顔文字 %1 個を"_s.arg(limit)};
}

void TestFaceExchange::importTellsAndKeepsTheLimit() {
    QFETCH(int, held);
    QFETCH(int, heldReadings);
    QFETCH(int, inFile);
    QFETCH(int, kept);
    QFETCH(int, readingsKept);
    QFETCH(QStringList, told);
    store::SettingsStore& stored = *m_windows->store;
    QStringList faces;
    for (int i = 0; i < held; ++i) faces << u"(held %1)"_s.arg(i);
    store::saveUserFaces(stored, faces);
    store::UserReadings readings;
    for (int i = 0; i < heldReadings; ++i) readings.insert(u"(read %1)"_s.arg(i), {u"よみ"_s});
    store::saveUserReadings(stored, readings);
    QByteArray list;
    for (int i = 0; i < inFile; ++i) list += u"(new %1)\tあたらしい\n"_s.arg(i).toUtf8();
    const QString path = m_data.filePath("many.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
    file.close();

    ScriptedPrompts& prompts = m_windows->prompts;
    prompts.picks.fileNames << path;
    prompts.answers << windows::Prompts::Ok;
    m_exchange->importFaces();
    QCOMPARE(prompts.calls.size(), kept > 0 ? 3 : 2);
    const QString question = prompts.calls.at(1).text;
    for (const QString& part : told) QVERIFY2(question.contains(part), qPrintable(question));
    if (told.size() == 1) QVERIFY2(!question.contains(u"まで"_s), qPrintable(question));

    // What the boxes say is what the store holds: nothing stored before was given up.
    const QStringList facesNow = store::loadUserFaces(stored);
    const store::UserReadings readingsNow = store::loadUserReadings(stored);
    QCOMPARE(facesNow.mid(0, held), faces);
    for (auto it = readings.cbegin(); it != readings.cend(); ++it)
        QCOMPARE(readingsNow.value(it.key()), it.value());
    QCOMPARE(facesNow.size() - held, kept);
    QCOMPARE(readingsNow.size() - heldReadings, readingsKept);
    if (kept == 0) return;
    QCOMPARE(countAfter(question, u"新しい顔文字 "_s), kept);
    const QString done = prompts.calls.at(2).text;
    QCOMPARE(countAfter(done, u"顔文字を "_s), kept);
    QCOMPARE(countAfter(done, u"読みの付いた顔文字が "_s), readingsKept);
}

void TestFaceExchange::exportWritesChosenFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    const store::FaceReadingsList faces = {{"(^o^)", {u"わらい"_s}}, {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}}};
    QTest::newRow("mozc") << 0 << store::mozcDictionaryText(faces);
    QTest::newRow("windows") << 1 << store::msImeDictionaryText(faces);
}

void TestFaceExchange::exportWritesChosenFormat() {
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    ScriptedPrompts& prompts = m_windows->prompts;
    m_exchange->exportDictionary();  // nothing with readings yet: says so, asks no file
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.calls.first().style, int(windows::Prompts::kOkExclamation));

    giveReadings({{"(^o^)", {u"わらい"_s}}, {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}}});
    const QString path = m_data.filePath("faces.txt");
    prompts.picks.fileNames << path;
    prompts.picks.fileFilter = format;
    m_exchange->mnuExport()->trigger();
    QCOMPARE(readAll(path), bytes);
}

QTEST_MAIN(TestFaceExchange)
#include "tst_faceexchange.moc"
