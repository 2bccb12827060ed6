// SPDX-License-Identifier: MIT
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "store/imedictionary.h"
#include "store/userfaces.h"
#include "store/userreadings.h"
#include "windows/faceexchange.h"
#include "windows/windowfixture.h"

using fixture::ScriptedPrompts;
using store::Area;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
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
    void importShowsCountsAndAddsNewFacesOnly();
    void importOfNothingNew();
    void exportWritesChosenFormat_data();
    void exportWritesChosenFormat();

  private:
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
                                                         *m_windows->store);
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
             (QStringList{u"新規作成(&N)..."_qs, u"読込(&O)..."_qs, u"保存(&S)..."_qs,
                          u"一部保存(&P)..."_qs, "-", u"顔文字を取り込む..."_qs,
                          u"辞書ファイルに書き出す..."_qs, "-", u"ピコラン顔文字の終了(&X)"_qs}));
    const QMenu* tools = m_windows->main->findChild<QMenu*>("mnuTool");
    QCOMPARE(tools->actions().constLast(), m_exchange->mnuImePhrase());
    QVERIFY(m_exchange->mnuImePhrase()->isCheckable());
    QVERIFY(!m_exchange->mnuImePhrase()->isChecked());
}

void TestFaceExchange::optionWritesAndRemovesPhraseFile() {
    store::saveUserReadings(*m_windows->store,
                            {{"(^o^)", {u"わらい"_qs}}, {"(;_;)", {u"なく"_qs}}});
    const QString path = m_data.path() + "/fcitx5/data/quickphrase.d/picoran.mb";
    const QString other = m_data.path() + "/fcitx5/data/quickphrase.d/mine.mb";
    QCOMPARE(m_exchange->phraseSync().path(), path);

    m_exchange->mnuImePhrase()->trigger();
    QCOMPARE(readAll(path), QByteArray("warai \"(^o^)\"\nnaku \"(;_;)\"\n"));
    QVERIFY(m_windows->store->readBool(Area::Picoran, "formmain", "imekao", false));
    QFile mine(other);
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();

    // A slot taking a face with a reading rewrites the file once the changes settle.
    store::saveUserReadings(*m_windows->store,
                            {{"(^o^)", {u"わらい"_qs}}, {"(-_-)", {u"ねむい"_qs}}});
    QSignalSpy written(&m_exchange->phraseSync(), &windows::QuickPhraseSync::fileChanged);
    m_windows->kaoSlots.setSlot(1, {"", "(", "-", "_", "-", "", ")", ""});
    m_windows->kaoSlots.refreshKaoButton(1);
    m_windows->kaoSlots.refreshKaoButton(1);
    QVERIFY(written.wait(5000));
    QCOMPARE(written.count(), 1);
    QCOMPARE(readAll(path), QByteArray("warai \"(^o^)\"\nnemui \"(-_-)\"\n"));

    m_exchange->mnuImePhrase()->trigger();
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(other));
    QVERIFY(!m_windows->store->readBool(Area::Picoran, "formmain", "imekao", true));

    // Stored on, the option is on again at the next start and keeps the file.
    m_exchange->setPhrasesEnabled(true);
    windows::FaceExchange again(m_windows->main.get(), m_windows->kaoSlots, *m_windows->store);
    again.addToMenus(nullptr, nullptr);
    QVERIFY(again.mnuImePhrase()->isChecked());
    QVERIFY(QFile::exists(path));
}

void TestFaceExchange::importShowsCountsAndAddsNewFacesOnly() {
    // (T_T) has the user's own reading, (^o^) is a slot's face.
    store::saveUserReadings(*m_windows->store, {{"(T_T)", {u"かなしい"_qs}}});
    ScriptedPrompts& prompts = m_windows->prompts;
    prompts.picks.fileNames << QStringLiteral(FIXTURES "/list-lf.txt");
    prompts.answers << windows::Prompts::Ok;
    QSignalSpy stored(m_exchange.get(), &windows::FaceExchange::storeChanged);
    m_exchange->mnuImport()->trigger();

    QCOMPARE(prompts.calls.size(), 2);
    QCOMPARE(prompts.calls.at(1).text,
             u"顔文字が 4 個見つかりました。新しい顔文字: 2 個、読み飛ばした行: 0 行。\n"
             u"新しい顔文字を取り込みますか？"_qs);
    QCOMPARE(store::loadUserFaces(*m_windows->store), (QStringList{"(;_;)", "(>_<)"}));
    const store::UserReadings readings = store::loadUserReadings(*m_windows->store);
    QCOMPARE(readings.value("(T_T)"), QStringList{u"かなしい"_qs});  // not overwritten
    QCOMPARE(readings.value("(^o^)"), (QStringList{u"わらい"_qs, u"にこにこ"_qs}));
    QCOMPARE(stored.count(), 1);
}

void TestFaceExchange::importOfNothingNew() {
    ScriptedPrompts& prompts = m_windows->prompts;
    prompts.picks.fileNames << QStringLiteral(FIXTURES "/list-lf.txt")
                            << QStringLiteral(FIXTURES "/list-lf.txt");
    prompts.answers << windows::Prompts::Ok;
    m_exchange->importFaces();
    m_exchange->importFaces();
    QVERIFY(prompts.calls.constLast().text.endsWith(u"取り込む顔文字はありません。"_qs));
    QCOMPARE(prompts.calls.constLast().style, int(windows::Prompts::kOkExclamation));
    QCOMPARE(store::loadUserFaces(*m_windows->store).size(), 3);

    prompts.picks.fileNames << QStringLiteral("/dev/null/none.txt");
    m_exchange->importFaces();
    QVERIFY(prompts.calls.constLast().text.startsWith(u"このファイルは読み込めません。"_qs));
}

void TestFaceExchange::exportWritesChosenFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    const store::FaceReadingsList faces = {{"(^o^)", {u"わらい"_qs}}, {u"ʕ•ᴥ•ʔ"_qs, {u"くま"_qs}}};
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

    store::saveUserReadings(*m_windows->store,
                            {{"(^o^)", {u"わらい"_qs}}, {u"ʕ•ᴥ•ʔ"_qs, {u"くま"_qs}}});
    const QString path = m_data.filePath("faces.txt");
    prompts.picks.fileNames << path;
    prompts.picks.fileFilter = format;
    m_exchange->mnuExport()->trigger();
    QCOMPARE(readAll(path), bytes);
}

QTEST_MAIN(TestFaceExchange)
#include "tst_faceexchange.moc"
