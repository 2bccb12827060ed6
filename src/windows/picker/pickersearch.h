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

class QLabel;
class QLineEdit;
class QTabBar;
class QWidget;

namespace kao {
class FaceHistory;
class KaoSlots;
}  // namespace kao

namespace store {
class SettingsStore;
}

namespace windows {

class Picker;
class PickerWindow;
struct PickerEntry;

/**
 * A category's tab label: its name up to the first "・" (笑う for 笑う・嬉しい), the whole
 * name when it has none.
 */
QString shortCategoryName(const QString& category);

/**
 * Search and browsing in the keyboard picker: a field at its top that filters at every
 * keystroke, a tab per category of the face library, and a context menu to give a face
 * readings or put it into a slot. The library is read the first time the picker opens.
 * Found are the library's faces, the slots', the history's and the faces taken in from other
 * tools (by their text and the readings the user gave them or that came with them) and the
 * faces of the face files in the file dialog's folder.
 */
class PickerSearch final : public QObject {
    Q_OBJECT
  public:
    /** Most faces listed for one search. */
    static constexpr int kMaxResults = 300;

    /** counts: how often each face was sent, kept up to date by the program. */
    PickerSearch(Picker& picker, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
                 const store::SentCounts& counts, store::SettingsStore& store,
                 QObject* parent = nullptr);
    ~PickerSearch() override;

    /** The search field; nullptr before the picker first opened. */
    QLineEdit* field() const { return m_field; }
    /** The category tabs: the first lists the slots and the history. */
    QTabBar* tabs() const { return m_tabs; }

  signals:
    /** The user's readings or a slot changed: the store has new values to write. */
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    /** Whether the face cannot gain readings: it has none and the store holds the most. */
    bool readingsFull(const QString& face) const;
    static QString readingsFullText();
    void saveReadings();
    void endReading();
    void fitOnScreen();
    void putIntoSlot(const QString& face, int k);

    Picker& m_picker;
    kao::KaoSlots& m_slots;
    kao::FaceHistory& m_history;
    const store::SentCounts& m_counts;
    store::SettingsStore& m_store;

    QPointer<PickerWindow> m_window;
    QLineEdit* m_field = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_readingBar = nullptr;
    QLabel* m_readingLabel = nullptr;
    QLineEdit* m_readingField = nullptr;
    QLabel* m_noMatch = nullptr;
    QLabel* m_readingNote = nullptr;  // why a reading cannot be given
    QString m_readingFace;

    kao::FaceLibrary m_library;
    std::shared_ptr<const kao::SearchLexicon> m_lexicon;
    store::UserReadings m_readings;
    std::optional<kao::FaceIndex> m_index;
    bool m_indexStale = false;  // rebuilt at the first keystroke after an opening
    QHash<QString, int> m_slotOf;
    QHash<QString, QString> m_sendText;  // a history face as it was sent, by its text
};

}  // namespace windows
