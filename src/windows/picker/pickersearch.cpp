// SPDX-License-Identifier: MIT
#include "windows/picker/pickersearch.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabBar>

#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "store/files/datafiles.h"
#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/searchindex.h"
#include "store/user/userfaces.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickerwindow.h"

namespace windows {

PickerSearch::PickerSearch(Picker& picker, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
                           const store::SentCounts& counts, store::UserFaces& userFaces,
                           const store::SettingsStore& store, QObject* parent)
    : QObject(parent),
      m_picker(picker),
      m_slots(faceSlots),
      m_history(history),
      m_counts(counts),
      m_userFaces(userFaces),
      m_store(store) {
    connect(&m_picker, &Picker::opened, this, &PickerSearch::opened);
    // Faces or readings changed here or elsewhere (an import): found from the next keystroke.
    connect(&m_userFaces, &store::UserFaces::changed, this, [this] {
        if (m_index) m_indexStale = true;
    });
}

PickerSearch::~PickerSearch() = default;

QLineEdit* PickerSearch::field() const {
    return m_window ? m_window->searchField() : nullptr;
}

QTabBar* PickerSearch::tabs() const {
    return m_window ? m_window->tabs() : nullptr;
}

void PickerSearch::setUp(PickerWindow& window) {
    m_window = &window;
    // First use of the picker: only now is the library read.
    m_library = store::loadFaceLibrary();
    m_lexicon = std::make_shared<const kao::SearchLexicon>(store::loadSearchLexicon());
    window.showSearch(m_library.categories());
    connect(&window, &PickerWindow::searchChanged, this, &PickerSearch::refresh);
    connect(&window, &PickerWindow::readingsEntered, this, &PickerSearch::saveReadings);
    connect(window.list(), &QWidget::customContextMenuRequested, this,
            &PickerSearch::showContextMenu);
}

void PickerSearch::opened() {
    PickerWindow* window = m_picker.window();
    if (!window) return;
    const bool first = m_window != window;
    if (first) setUp(*window);
    // Each opening starts from the slots and the history, as the picker lists them.
    window->resetSearch();
    // The slots, the history and the folder may have changed since: built again when the
    // first letter is typed. The first opening builds it at once, with the library read.
    if (first || !m_index)
        rebuildIndex();
    else
        m_indexStale = true;
    window->fitOnScreen();
    window->searchField()->setFocus(Qt::PopupFocusReason);
}

kao::FaceUses PickerSearch::uses() const {
    return store::faceUses(m_history.faces(), m_counts);
}

void PickerSearch::rebuildIndex() {
    // The old index goes first, so the new one can take its memory.
    m_index.reset();
    store::SearchSources sources;
    m_slotOf.clear();
    m_sendText.clear();
    sources.slotFaces = m_slots.faceTexts();
    for (int k = 0; k < kao::kSlots; ++k)
        if (const QString face = kao::concat(m_slots.slot(k)).trimmed();
            !face.isEmpty() && !m_slotOf.contains(face))
            m_slotOf.insert(face, k);
    sources.history = m_history.faces();
    for (const QString& sent : sources.history)
        if (!m_sendText.contains(sent.trimmed())) m_sendText.insert(sent.trimmed(), sent);
    sources.userFaces = m_userFaces.faces();
    sources.readings = m_userFaces.readings();
    sources.library = &m_library;
    sources.lexicon = m_lexicon;
    sources.folder = store::searchFolder(m_store);
    m_index = store::buildSearchIndex(sources);
    m_indexStale = false;
}

PickerEntry PickerSearch::entryFor(const QString& face) const {
    if (const auto slot = m_slotOf.constFind(face); slot != m_slotOf.constEnd())
        return {face, PickerEntry::Source::Slot, *slot, {}};
    return {m_sendText.value(face, face), PickerEntry::Source::History, -1, {}};
}

void PickerSearch::refresh() {
    if (!m_window) return;
    const QString query = m_window->searchField()->text();
    const int category = m_window->tabs()->currentIndex() - 1;
    std::vector<PickerEntry> entries;
    if (query.trimmed().isEmpty()) {
        if (category < 0) {
            entries = PickerModel::candidatesFrom(m_slots.faces(), m_history.faces());
        } else {
            for (int i = 0; i < m_library.size(); ++i)
                if (m_library.category(i) == category)
                    entries.push_back(
                        {m_library.faceText(i).toString(), PickerEntry::Source::History, -1, {}});
        }
    } else {
        if (!m_index || m_indexStale) rebuildIndex();
        for (const kao::SearchHit& hit : m_index->search(query, uses())) {
            // A category tab narrows the search to its faces.
            if (category >= 0 && m_index->category(hit.entry) != category) continue;
            entries.push_back(entryFor(m_index->face(hit.entry)));
            if (int(entries.size()) == kMaxResults) break;
        }
    }
    showFaces(std::move(entries));
}

void PickerSearch::showFaces(std::vector<PickerEntry> entries) {
    PickerModel& model = m_picker.model();
    model.setCandidates(std::move(entries));
    QListView* list = m_window->list();
    if (model.rowCount() > 0) list->setCurrentIndex(model.index(0));
    list->scrollToTop();
    // A search that found nothing says so, rather than leaving a blank list.
    m_window->showNoMatch(model.rowCount() == 0 &&
                          !m_window->searchField()->text().trimmed().isEmpty());
}

void PickerSearch::showContextMenu(const QPoint& pos) {
    QListView* list = m_window->list();
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid()) return;
    const QString face = m_picker.model().entry(index.row()).face.trimmed();
    QMenu menu(m_window);
    menu.setObjectName(QStringLiteral("pickerFaceMenu"));
    QAction* reading = menu.addAction(QStringLiteral("読みを付ける..."));
    reading->setObjectName(QStringLiteral("pickerAddReading"));
    QMenu* slotMenu = menu.addMenu(QStringLiteral("スロットに登録"));
    slotMenu->setObjectName(QStringLiteral("pickerToSlot"));
    slotMenu->menuAction()->setObjectName(QStringLiteral("pickerToSlotMenu"));
    for (int k = 0; k < kao::kSlots; ++k) {
        const QString caption = m_slots.caption(k);
        QAction* action = slotMenu->addAction(QStringLiteral("%1: %2").arg(k + 1).arg(
            caption.isEmpty() ? QStringLiteral("（空き）") : caption));
        action->setObjectName(QStringLiteral("pickerToSlot(%1)").arg(k));
        action->setData(k);
    }
    // Acted on once the menu is gone, so the focus it hands back is not lost.
    QAction* chosen = menu.exec(list->viewport()->mapToGlobal(pos));
    if (!chosen || !m_window) return;
    if (chosen == reading)
        askReadings(face);
    else if (chosen->data().isValid())
        putIntoSlot(face, chosen->data().toInt());
}

void PickerSearch::askReadings(const QString& face) {
    m_readingFace = face;
    m_window->askReadings(face, m_userFaces.readings().value(face).join(u' '),
                          m_userFaces.readingsFull(face) ? readingsFullText() : QString());
}

QString PickerSearch::readingsFullText() {
    return QStringLiteral(
               "読みを付けられる顔文字は %1 個までで、もういっぱいです。"
               "ほかの顔文字の読みを消すと付けられます。")
        .arg(store::kMaxUserFaces);
}

void PickerSearch::saveReadings(const QString& typed) {
    const QStringList readings = store::readingsFromInput(typed);
    // Made on the readings held now, so nothing given elsewhere meanwhile is undone.
    if (m_userFaces.setReadings(m_readingFace, readings) == store::UserFaces::Change::Full) {
        // No other face's readings are given up for these: the field stays, and says why.
        m_window->refuseReadings(readingsFullText());
        return;
    }
    m_window->endReading();
    refresh();
}

void PickerSearch::putIntoSlot(const QString& face, int k) {
    kao::Kao kao;
    kao[0] = face;  // the whole face in the first part box, as a face typed there would be
    // The face being composed in the main window is the user's work in progress: kept.
    m_slots.registerFace(k, kao);
    m_indexStale = true;
    refresh();
}

}  // namespace windows
