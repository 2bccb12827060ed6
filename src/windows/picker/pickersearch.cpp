// SPDX-License-Identifier: MIT
#include "windows/picker/pickersearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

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

namespace {

constexpr int kSearchRows = 12;

// The width a line edit needs to show text whole: the text, QLineEdit's own margins of 2
// pixels a side and the frame.
int widthForText(const QLineEdit& field, const QString& text) {
    const QMargins margins = field.textMargins();
    return field.fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right() +
           2 * field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
}

bool isDigitKey(const QKeyEvent* key) {
    return key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
}

bool isChord(const QKeyEvent* key) {
    return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

std::array<kao::Kao, kao::kSlots> slotFaces(const kao::KaoSlots& faceSlots) {
    std::array<kao::Kao, kao::kSlots> faces;
    for (int k = 0; k < kao::kSlots; ++k) faces[size_t(k)] = faceSlots.slot(k);
    return faces;
}

}  // namespace

QString shortCategoryName(const QString& category) {
    const qsizetype dot = category.indexOf(QChar(0x30FB));
    return dot > 0 ? category.left(dot) : category;
}

PickerSearch::PickerSearch(Picker& picker, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
                           const store::SentCounts& counts, store::SettingsStore& store,
                           QObject* parent)
    : QObject(parent),
      m_picker(picker),
      m_slots(faceSlots),
      m_history(history),
      m_counts(counts),
      m_store(store) {
    connect(&m_picker, &Picker::opened, this, &PickerSearch::opened);
}

PickerSearch::~PickerSearch() = default;

void PickerSearch::setUp(PickerWindow& window) {
    m_window = &window;
    // First use of the picker: only now is the library read.
    m_library = store::loadFaceLibrary();
    m_lexicon = std::make_shared<const kao::SearchLexicon>(store::loadSearchLexicon());

    m_field = new QLineEdit(&window);
    m_field->setObjectName(QStringLiteral("pickerSearch"));
    m_field->setAccessibleName(QStringLiteral("顔文字を探す"));
    m_field->setPlaceholderText(QStringLiteral("読み・英語・顔文字で探す"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    if (auto* title = window.findChild<QLabel*>(QStringLiteral("pickerTitle"))) title->hide();
    window.topRow()->insertWidget(0, m_field, 1);
    connect(m_field, &QLineEdit::textEdited, this, &PickerSearch::refresh);

    m_tabs = new QTabBar(&window);
    m_tabs->setObjectName(QStringLiteral("pickerTabs"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // The faces set the window's width; the tabs scroll within it.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_tabs->addTab(QStringLiteral("いつもの"));
    // The picker is narrow: a tab shows the first word of its category, the whole name is
    // its tooltip and what a screen reader says.
    for (const QString& category : m_library.categories()) {
        const int tab = m_tabs->addTab(shortCategoryName(category));
        m_tabs->setTabToolTip(tab, category);
        m_tabs->setAccessibleTabName(tab, category);
    }
    auto* layout = qobject_cast<QBoxLayout*>(window.layout());
    if (layout) layout->insertWidget(1, m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, &PickerSearch::refresh);

    m_readingBar = new QWidget(&window);
    m_readingBar->setObjectName(QStringLiteral("pickerReadingBar"));
    // The face above, the field below it as wide as the picker: side by side, a face of any
    // width left the field too narrow for its own hint.
    auto* bar = new QVBoxLayout(m_readingBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    m_readingLabel = new QLabel(m_readingBar);
    m_readingLabel->setObjectName(QStringLiteral("pickerReadingLabel"));
    // Its face is cut to the picker's width instead of widening it.
    m_readingLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_readingField = new QLineEdit(m_readingBar);
    m_readingField->setObjectName(QStringLiteral("pickerReading"));
    m_readingField->setAccessibleName(QStringLiteral("読み"));
    m_readingField->setPlaceholderText(QStringLiteral("ひらがな・ローマ字、空白で区切る"));
    m_readingField->setMinimumWidth(
        widthForText(*m_readingField, m_readingField->placeholderText()));
    m_readingField->installEventFilter(this);
    bar->addWidget(m_readingLabel);
    bar->addWidget(m_readingField);
    m_readingBar->hide();
    if (layout) layout->addWidget(m_readingBar);
    m_readingNote = new QLabel(&window);
    m_readingNote->setObjectName(QStringLiteral("pickerReadingNote"));
    m_readingNote->setWordWrap(true);
    m_readingNote->hide();
    if (layout) layout->addWidget(m_readingNote);

    // Added to a window already shown: shown now, so the field can take the focus at once.
    m_field->show();
    m_tabs->show();

    QListView* list = window.list();
    m_noMatch = new QLabel(QStringLiteral("見つかりません"), list->viewport());
    m_noMatch->setObjectName(QStringLiteral("pickerNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setForegroundRole(QPalette::PlaceholderText);
    m_noMatch->hide();
    list->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &PickerSearch::showContextMenu);
}

void PickerSearch::opened() {
    PickerWindow* window = m_picker.window();
    if (!window) return;
    const bool first = m_window != window;
    if (first) setUp(*window);
    // Each opening starts from the slots and the history, as the picker lists them. The
    // field's own signals stay on: its clear button goes with its text.
    const QSignalBlocker blockTabs(m_tabs);
    m_field->clear();
    m_tabs->setCurrentIndex(0);
    endReading();
    // Faces taken in since the last opening may have brought readings with them.
    m_readings = store::loadUserReadings(m_store);
    // The slots, the history and the folder may have changed since: built again when the
    // first letter is typed. The first opening builds it at once, with the library read.
    if (first || !m_index)
        rebuildIndex();
    else
        m_indexStale = true;

    // Room for a search's faces however few the slots and the history hold.
    QListView* list = window->list();
    const int rowHeight = list->model()->rowCount() > 0 ? list->sizeHintForRow(0)
                                                        : QFontMetrics(list->font()).height() + 6;
    list->setFixedHeight(rowHeight * kSearchRows + list->frameWidth() * 2);
    fitOnScreen();
    m_field->setFocus(Qt::PopupFocusReason);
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
    for (int k = 0; k < kao::kSlots; ++k) {
        const QString caption = kao::concat(m_slots.slot(k)).trimmed();
        if (caption.isEmpty()) continue;
        sources.slotFaces << caption;
        if (!m_slotOf.contains(caption)) m_slotOf.insert(caption, k);
    }
    sources.history = m_history.faces();
    for (const QString& sent : sources.history)
        if (!m_sendText.contains(sent.trimmed())) m_sendText.insert(sent.trimmed(), sent);
    sources.userFaces = store::loadUserFaces(m_store);
    sources.readings = m_readings;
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
    const QString query = m_field->text();
    const int category = m_tabs->currentIndex() - 1;
    std::vector<PickerEntry> entries;
    if (query.trimmed().isEmpty()) {
        if (category < 0) {
            entries = PickerModel::candidatesFrom(slotFaces(m_slots), m_history.faces());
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
    const bool nothing = model.rowCount() == 0 && !m_field->text().trimmed().isEmpty();
    m_noMatch->setVisible(nothing);
    if (nothing) m_noMatch->setGeometry(list->viewport()->rect());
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
    // In the picker itself: a dialog of its own would take the focus and close the picker.
    m_readingFace = face;
    const QString frame = QStringLiteral("「%1」の読み:");
    const QFontMetrics metrics(m_readingLabel->font());
    const int room = m_window->contentsRect().width() -
                     m_window->layout()->contentsMargins().left() -
                     m_window->layout()->contentsMargins().right() -
                     metrics.horizontalAdvance(frame.arg(QString()));
    m_readingLabel->setText(frame.arg(elideFace(m_readingLabel->font(), face, room)));
    m_readingLabel->setToolTip(face);
    m_readingField->setText(m_readings.value(face).join(u' '));
    // Told before the user types: at the limit a face without readings cannot gain any.
    m_readingNote->setText(readingsFull(face) ? readingsFullText() : QString());
    m_readingNote->setVisible(readingsFull(face));
    m_readingBar->show();
    // Grown by the bar, the picker stays whole on its screen.
    fitOnScreen();
    m_readingField->setFocus(Qt::OtherFocusReason);
    m_readingField->selectAll();
}

void PickerSearch::fitOnScreen() {
    m_window->layout()->activate();
    m_window->adjustSize();
    if (const QScreen* screen = m_window->screen())
        m_window->move(
            placeAtPointer(m_window->pos(), m_window->size(), screen->availableGeometry()));
}

bool PickerSearch::readingsFull(const QString& face) const {
    return !m_readings.contains(face) && m_readings.size() >= store::kMaxUserFaces;
}

QString PickerSearch::readingsFullText() {
    return QStringLiteral(
               "読みを付けられる顔文字は %1 個までで、もういっぱいです。"
               "ほかの顔文字の読みを消すと付けられます。")
        .arg(store::kMaxUserFaces);
}

void PickerSearch::endReading() {
    m_readingBar->hide();
    m_readingNote->hide();
}

void PickerSearch::saveReadings() {
    const QStringList readings = store::readingsFromInput(m_readingField->text());
    if (!readings.isEmpty() && readingsFull(m_readingFace)) {
        // No other face's readings are given up for these: the field stays, and says why.
        m_readingNote->setText(readingsFullText());
        m_readingNote->show();
        m_readingField->selectAll();
        return;
    }
    if (readings.isEmpty())
        m_readings.remove(m_readingFace);
    else
        m_readings.insert(m_readingFace, readings);
    store::saveUserReadings(m_store, m_readings);
    emit changed();
    endReading();
    m_indexStale = true;
    m_field->setFocus(Qt::OtherFocusReason);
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

bool PickerSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_window) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QListView* list = m_window->list();
    if (watched == m_readingField) {
        // Esc and Enter end the reading, not the picker.
        if (key->key() == Qt::Key_Escape) {
            endReading();
            m_field->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            saveReadings();
            return true;
        }
        return false;
    }
    if (watched == m_field) {
        if (key->matches(QKeySequence::NextChild) || key->matches(QKeySequence::PreviousChild)) {
            const int by = key->matches(QKeySequence::NextChild) ? 1 : -1;
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + by + m_tabs->count()) %
                                    m_tabs->count());
            return true;
        }
        // The keys that choose go to the list, as they did before there was a field.
        switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                QCoreApplication::sendEvent(list, event);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (!m_field->text().isEmpty()) return false;
                QCoreApplication::sendEvent(list, event);
                return true;
            default:
                break;
        }
        if (isDigitKey(key) && !isChord(key)) {
            QCoreApplication::sendEvent(list, event);
            return true;
        }
        return false;
    }
    if (watched == list && !isChord(key) && !isDigitKey(key) && !key->text().isEmpty() &&
        key->text().front().isPrint()) {
        // Typing with the list focused goes on in the field.
        m_field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_field, event);
        return true;
    }
    return false;
}

}  // namespace windows
