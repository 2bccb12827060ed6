// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "kao/faceindex.h"
#include "kao/facelibrary.h"
#include "kao/searchlexicon.h"
#include "store/user/sentcounts.h"
#include "store/user/userreadings.h"

class QLineEdit;
class QPoint;
class QTabBar;

namespace kao {
class FaceHistory;
class KaoSlots;
}  // namespace kao

namespace store {
class SettingsStore;
class UserFaces;
}  // namespace store

namespace windows {

class Picker;
class PickerWindow;
struct PickerEntry;

/**
 * Search and browsing in the keyboard picker: its field filters at every keystroke, its tabs
 * show the face library's categories, and a context menu gives a face readings (kept by
 * the user's faces) or puts it into a slot. The library is read the first time the picker
 * opens.
 * Found are the library's faces, the slots', the history's and the faces taken in from other
 * tools (by their text and the readings the user gave them or that came with them) and the
 * faces of the face files in the file dialog's folder.
 */
class PickerSearch final : public QObject {
    Q_OBJECT
  public:
    /** Most faces listed for one search. */
    static constexpr int kMaxResults = 300;

    /**
     * counts: how often each face was sent, kept up to date by the program. store: where the
     * folder of face files searched is noted.
     */
    PickerSearch(Picker& picker, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
                 const store::SentCounts& counts, store::UserFaces& userFaces,
                 const store::SettingsStore& store, QObject* parent = nullptr);
    ~PickerSearch() override;

    /** The search field; nullptr before the picker first opened. */
    QLineEdit* field() const;
    /** The category tabs: the first lists the slots and the history. */
    QTabBar* tabs() const;

  private:
    void setUp(PickerWindow& window);
    void opened();
    void refresh();
    void showFaces(std::vector<PickerEntry> entries);
    void rebuildIndex();
    kao::FaceUses uses() const;
    PickerEntry entryFor(const QString& face) const;
    void showContextMenu(const QPoint& pos);
    void askReadings(const QString& face);
    static QString readingsFullText();
    void saveReadings(const QString& typed);
    void putIntoSlot(const QString& face, int k);

    Picker& m_picker;
    kao::KaoSlots& m_slots;
    kao::FaceHistory& m_history;
    const store::SentCounts& m_counts;
    store::UserFaces& m_userFaces;
    const store::SettingsStore& m_store;

    QPointer<PickerWindow> m_window;
    QString m_readingFace;

    kao::FaceLibrary m_library;
    std::shared_ptr<const kao::SearchLexicon> m_lexicon;
    std::optional<kao::FaceIndex> m_index;
    bool m_indexStale = false;  // rebuilt at the first keystroke after an opening
    QHash<QString, int> m_slotOf;
    QHash<QString, QString> m_sendText;  // a history face as it was sent, by its text
};

}  // namespace windows
