// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "store/files/facereadings.h"
#include "windows/exchange/quickphrasesync.h"

class QAction;
class QMenu;
class QWidget;

namespace kao {
class FaceLibrary;
class KaoSlots;
}  // namespace kao
namespace store {
class SettingsStore;
class UserFaces;
struct FaceImport;
struct MergedFaces;
}  // namespace store

namespace windows {

/**
 * The user's faces to and from other tools: handed to the input method as quick phrases
 * (an option kept in the store), written as an input method's dictionary, and taken in
 * from face lists and dictionaries (into the user's faces).
 */
class FaceExchange final : public QObject {
    Q_OBJECT
  public:
    FaceExchange(QWidget* window, kao::KaoSlots& faceSlots, store::UserFaces& userFaces,
                 store::SettingsStore& store);
    ~FaceExchange() override;

    /** Reads the face library when the library's faces are to be written. */
    using LibrarySource = std::function<kao::FaceLibrary()>;

    /**
     * Adds "顔文字を取り込む..." and "辞書ファイルに書き出す..." to the file menu, before its
     * last separator, and the options "入力メソッドに顔文字を登録" and "ライブラリの顔文字も登録"
     * (usable while the first is on) at the end of the tools menu; sets both as the store
     * says.
     */
    void addToMenus(QMenu* file, QMenu* tools);

    /**
     * Asks for a face list or dictionary, shows what it holds and how many of its new faces
     * will be kept (the store's limit), takes them in and says what the store now holds.
     */
    void importFaces();
    /** Asks for a file and a format, and writes the faces with readings as a dictionary. */
    void exportDictionary();
    /** The option: the quick-phrase file kept in step, or removed. Stored at once. */
    void setPhrasesEnabled(bool on);
    /**
     * The option: the library's faces written too, after the user's, to the quick-phrase file
     * (rewritten after the pause) and the dictionaries. Stored at once.
     */
    void setLibraryIncluded(bool on);
    bool libraryIncluded() const { return m_withLibrary; }
    /** Where the library comes from; the installed one unless set for a test. */
    void setLibrarySource(LibrarySource source) { m_library = std::move(source); }

    /**
     * Every face with readings: the user's readings, in the slots' and list's order, then
     * the library's faces when that option is on.
     */
    store::FaceReadingsList facesWithReadings() const;
    /** Faces the user has: the slots, the faces taken in, the faces with readings. */
    QSet<QString> knownFaces() const;

    /** The faces or their readings changed: the quick-phrase file follows. */
    void facesChanged();
    /** Writes a pending quick-phrase file now (before the program ends). */
    void flush();

    QuickPhraseSync& phraseSync() { return m_sync; }
    QAction* mnuImePhrase() const { return m_mnuImePhrase; }
    QAction* mnuImeLibrary() const { return m_mnuImeLibrary; }
    QAction* mnuImport() const { return m_mnuImport; }
    QAction* mnuExport() const { return m_mnuExport; }

  signals:
    /** An option changed: the store holds it and should be written. */
    void storeChanged();

  private:
    /** What an import found and what taking it in would keep, for the question before it. */
    static QString importCounts(const store::FaceImport& found, int fresh,
                                const store::MergedFaces& merged, int facesHeld);

    QWidget* m_window;
    kao::KaoSlots& m_slots;
    store::UserFaces& m_userFaces;
    store::SettingsStore& m_store;
    QuickPhraseSync m_sync;
    LibrarySource m_library;
    bool m_withLibrary = false;
    QAction* m_mnuImePhrase = nullptr;
    QAction* m_mnuImeLibrary = nullptr;
    QAction* m_mnuImport = nullptr;
    QAction* m_mnuExport = nullptr;
};

}  // namespace windows
