// SPDX-License-Identifier: MIT
#include "windows/exchange/faceexchange.h"

#include <QAction>
#include <QMenu>
#include <QSaveFile>

#include "kao/facelibrary.h"
#include "kao/kao.h"
#include "kao/kaoslots.h"
#include "store/files/datafiles.h"
#include "store/files/faceimport.h"
#include "store/ime/imedictionary.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"
#include "store/user/userreadings.h"
#include "windows/kit/prompts.h"

namespace windows {

namespace {

using store::Area;
namespace keys = store::keys;

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

FaceExchange::FaceExchange(QWidget* window, kao::KaoSlots& faceSlots, store::UserFaces& userFaces,
                           store::SettingsStore& store)
    : m_window(window),
      m_slots(faceSlots),
      m_userFaces(userFaces),
      m_store(store),
      m_sync([this] { return facesWithReadings(); }),
      m_library([] { return store::loadFaceLibrary(); }) {
    connect(&m_slots, &kao::KaoSlots::captionChanged, this, &FaceExchange::facesChanged);
    connect(&m_userFaces, &store::UserFaces::changed, this, &FaceExchange::facesChanged);
}

FaceExchange::~FaceExchange() = default;

void FaceExchange::addToMenus(QMenu* file, QMenu* tools) {
    m_mnuImport = new QAction(QStringLiteral("顔文字を取り込む..."), this);
    m_mnuImport->setObjectName(QStringLiteral("mnuImport"));
    m_mnuExport = new QAction(QStringLiteral("辞書ファイルに書き出す..."), this);
    m_mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(m_mnuImport, &QAction::triggered, this, &FaceExchange::importFaces);
    connect(m_mnuExport, &QAction::triggered, this, &FaceExchange::exportDictionary);
    if (file) {
        // Beside the face file commands, above the separator before quitting.
        QAction* before = nullptr;
        const QList<QAction*> items = file->actions();
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (items.at(i)->isSeparator()) {
                before = items.at(i);
                break;
            }
        QAction* separator = new QAction(this);
        separator->setSeparator(true);
        file->insertActions(before, {separator, m_mnuImport, m_mnuExport});
    }

    m_mnuImePhrase = new QAction(QStringLiteral("入力メソッドに顔文字を登録"), this);
    m_mnuImePhrase->setObjectName(QStringLiteral("mnuImeKao"));
    m_mnuImePhrase->setCheckable(true);
    m_mnuImeLibrary = new QAction(QStringLiteral("ライブラリの顔文字も登録"), this);
    m_mnuImeLibrary->setObjectName(QStringLiteral("mnuImeLibrary"));
    m_mnuImeLibrary->setCheckable(true);
    if (tools) {
        tools->addSeparator();
        tools->addAction(m_mnuImePhrase);
        tools->addAction(m_mnuImeLibrary);
    }
    m_withLibrary = m_store.readBool(Area::Picoran, keys::kFormMain, keys::kImeLibrary, false);
    m_mnuImeLibrary->setChecked(m_withLibrary);
    m_mnuImePhrase->setChecked(
        m_store.readBool(Area::Picoran, keys::kFormMain, keys::kImeKao, false));
    m_mnuImeLibrary->setEnabled(m_mnuImePhrase->isChecked());
    // Turned on at start-up the file is written again only when something changed; with the
    // library that needs the library read, which waits until the program is up.
    if (m_mnuImePhrase->isChecked()) {
        if (m_withLibrary)
            m_sync.enableLater();
        else
            m_sync.setEnabled(true);
    }
    connect(m_mnuImePhrase, &QAction::toggled, this, &FaceExchange::setPhrasesEnabled);
    connect(m_mnuImeLibrary, &QAction::toggled, this, &FaceExchange::setLibraryIncluded);
}

void FaceExchange::setPhrasesEnabled(bool on) {
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kImeKao, on);
    emit storeChanged();
    m_sync.setEnabled(on);
    if (!m_sync.lastError().isEmpty())
        prompts().message(m_window,
                          QStringLiteral("入力メソッドの顔文字ファイルを書き込めませんでした。\n") +
                              m_sync.path(),
                          Prompts::kOkExclamation, kao::appTitle());
    if (m_mnuImePhrase && m_mnuImePhrase->isChecked() != on) m_mnuImePhrase->setChecked(on);
    if (m_mnuImeLibrary) m_mnuImeLibrary->setEnabled(on);
}

void FaceExchange::setLibraryIncluded(bool on) {
    if (on == m_withLibrary) return;
    m_withLibrary = on;
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kImeLibrary, on);
    emit storeChanged();
    m_sync.facesChanged();
    if (m_mnuImeLibrary && m_mnuImeLibrary->isChecked() != on) m_mnuImeLibrary->setChecked(on);
}

void FaceExchange::facesChanged() {
    m_sync.facesChanged();
}

void FaceExchange::flush() {
    m_sync.flush();
}

QSet<QString> FaceExchange::knownFaces() const {
    QSet<QString> known;
    for (int k = 0; k < kao::kSlots; ++k)
        if (const QString caption = m_slots.caption(k); !caption.trimmed().isEmpty())
            known.insert(caption);
    for (const QString& f : m_userFaces.faces()) known.insert(f);
    const store::UserReadings& readings = m_userFaces.readings();
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) known.insert(it.key());
    return known;
}

store::FaceReadingsList FaceExchange::facesWithReadings() const {
    QStringList order;
    for (int k = 0; k < kao::kSlots; ++k) order << m_slots.caption(k);
    order << m_userFaces.faces();
    store::FaceReadingsList faces = store::facesWithReadings(order, m_userFaces.readings());
    // Read for each write and let go again, so that no copy is held for it.
    if (m_withLibrary && m_library) faces = store::withLibraryFaces(std::move(faces), m_library());
    return faces;
}

void FaceExchange::importFaces() {
    const std::optional<QString> path =
        prompts().fileName(m_window, Prompts::FileMode::Open, QStringLiteral("顔文字を取り込む"),
                           {QStringLiteral("顔文字の一覧・辞書ファイル (*.txt *.tsv *.csv)"),
                            QStringLiteral("すべてのファイル (*)")},
                           nullptr);
    if (!path) return;
    store::FaceImport found;
    if (!store::readFaceImport(*path, &found)) {
        prompts().message(m_window, QStringLiteral("このファイルは読み込めません。\n") + *path,
                          Prompts::kOkExclamation, kao::appTitle());
        return;
    }
    const int fresh = store::countNewFaces(found, knownFaces());
    QSet<QString> slotFaces;
    for (int k = 0; k < kao::kSlots; ++k) slotFaces.insert(m_slots.caption(k));
    const int facesHeld = int(m_userFaces.faces().size());
    // Worked out before the question, so that it says what OK will do.
    const store::MergedFaces merged = m_userFaces.mergeWith(found, slotFaces);
    const QString counts = importCounts(found, fresh, merged, facesHeld);
    if (merged.added == 0) {
        prompts().message(m_window, counts + QStringLiteral("\n取り込む顔文字はありません。"),
                          Prompts::kOkExclamation, kao::appTitle());
        return;
    }
    if (prompts().message(
            m_window,
            counts + QStringLiteral("\n新しい顔文字 %1 個を取り込みますか？").arg(merged.added),
            Prompts::kOkCancelQuestion, kao::appTitle()) != Prompts::Ok)
        return;
    // Merged again with what is held now: a reading given while the question waited stays.
    const store::MergedFaces taken = m_userFaces.takeIn(found, slotFaces);
    QString done = QStringLiteral("顔文字を %1 個取り込みました。").arg(taken.added);
    if (taken.readingsAdded > 0)
        done += QStringLiteral("読みの付いた顔文字が %1 個増えました。").arg(taken.readingsAdded);
    prompts().message(m_window, done, Prompts::kOkInformation, kao::appTitle());
}

QString FaceExchange::importCounts(const store::FaceImport& found, int fresh,
                                   const store::MergedFaces& merged, int facesHeld) {
    QString text =
        QStringLiteral(
            "顔文字が %1 個見つかりました。\n新しい顔文字: %2 個、読み飛ばした行: %3 行。")
            .arg(found.faces.size())
            .arg(fresh)
            .arg(found.skipped);
    const int limit = store::kMaxUserFaces;
    if (found.beyondLimit > 0)
        text += QStringLiteral(
                    "\n1 つのファイルから読む顔文字は %1 個までです。残りの %2 行は"
                    "読んでいません。")
                    .arg(limit)
                    .arg(found.beyondLimit);
    if (merged.facesLeftOut > 0)
        text += QStringLiteral(
                    "\n取り込んだ顔文字は %1 個まで持てます（今 %2 個）。新しい顔文字の"
                    "うち %3 個は取り込みません。")
                    .arg(limit)
                    .arg(facesHeld)
                    .arg(merged.facesLeftOut);
    if (merged.readingsLeftOut > 0)
        text += QStringLiteral(
                    "\n読みを付けられる顔文字は %1 個までです。%2 個の顔文字の読みは"
                    "取り込みません。")
                    .arg(limit)
                    .arg(merged.readingsLeftOut);
    return text;
}

void FaceExchange::exportDictionary() {
    const store::FaceReadingsList faces = facesWithReadings();
    if (store::dictionaryEntryCount(faces) == 0) {
        prompts().message(m_window,
                          QStringLiteral("読みの付いた顔文字がありません。"
                                         "顔文字に読みを付けてから書き出してください。"),
                          Prompts::kOkExclamation, kao::appTitle());
        return;
    }
    int format = 0;
    const std::optional<QString> path = prompts().fileName(
        m_window, Prompts::FileMode::Save, QStringLiteral("辞書ファイルに書き出す"),
        {QStringLiteral("Mozc の辞書 (UTF-8) (*.txt)"),
         QStringLiteral("Microsoft IME の辞書 (UTF-16) (*.txt)")},
        &format);
    if (!path) return;
    const QByteArray bytes =
        format == 1 ? store::msImeDictionaryText(faces) : store::mozcDictionaryText(faces);
    if (!writeBytes(*path, bytes))
        prompts().message(m_window, QStringLiteral("ファイル名を正しく入力してください。"),
                          Prompts::kOkExclamation, kao::appTitle());
}

}  // namespace windows
