// SPDX-License-Identifier: MIT
#include "windows/picker/pickerwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "windows/kit/fonts.h"
#include "windows/picker/pickermodel.h"

namespace windows {

namespace {

constexpr int kVisibleRows = 12;
constexpr int kKeyColumnChars = 2;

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

// Whether a character goes with the one before it (grapheme extenders: combining marks,
// joiners, the half-width sound marks ﾞ and ﾟ, skin tones, tags).
bool extendsPrevious(char32_t c) {
    return QChar::isMark(c) || c == 0x200C || c == 0x200D || c == 0xFF9E || c == 0xFF9F ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Where a text may be cut: between whole characters, not inside one with its marks or
// after a zero-width joiner.
bool isCutPoint(QStringView text, qsizetype at) {
    if (at <= 0 || at >= text.size()) return true;
    if (text.at(at).isLowSurrogate() || text.at(at - 1).unicode() == 0x200D) return false;
    const char32_t c = text.at(at).isHighSurrogate() && at + 1 < text.size()
                           ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                           : text.at(at).unicode();
    return !extendsPrevious(c);
}

// A row: the key in a narrow column of its own, then the face.
class PickerDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem face = option;
        initStyleOption(&face, index);
        const int keyWidth = keyColumnWidth(option.fontMetrics);
        face.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &face, painter, option.widget);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        QRect keyRect = option.rect.adjusted(padding(), 0, 0, 0);
        keyRect.setWidth(keyWidth);
        painter->save();
        painter->setPen(option.palette.color(
            group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(keyRect, Qt::AlignVCenter | Qt::AlignHCenter,
                          index.data(PickerModel::KeyLabelRole).toString());
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        QRect textRect = option.rect.adjusted(padding() + keyWidth + padding(), 0, 0, 0);
        if (index.data(PickerModel::FaceFileLosesRole).toBool()) {
            // A small mark at the end of the row; the tooltip says what it means.
            const int markWidth = markColumnWidth(option.fontMetrics);
            QRect markRect = textRect;
            markRect.setLeft(textRect.right() - markWidth - padding());
            painter->save();
            painter->setPen(option.palette.color(
                group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
            painter->drawText(markRect, Qt::AlignVCenter | Qt::AlignHCenter, markText());
            painter->restore();
            textRect.setRight(markRect.left() - 1);
        }
        // One line drawn at its baseline: laying a face out in a rectangle would run the line
        // breaker over it, which for a single Thai character (๑, ฅ) loads a Thai word
        // dictionary of most of a megabyte and keeps it for good.
        const QFontMetrics& metrics = option.fontMetrics;
        const int baseline =
            textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
        painter->drawText(QPoint(textRect.left(), baseline),
                          elideFace(option.font, index.data().toString(), textRect.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics& metrics = option.fontMetrics;
        const int mark = index.data(PickerModel::FaceFileLosesRole).toBool()
                             ? markColumnWidth(metrics) + padding()
                             : 0;
        return {padding() * 3 + keyColumnWidth(metrics) +
                    metrics.horizontalAdvance(index.data().toString()) + mark,
                metrics.height() + padding()};
    }

    static QString markText() { return QStringLiteral("※"); }
    static int markColumnWidth(const QFontMetrics& metrics) {
        return metrics.horizontalAdvance(markText());
    }

    static int padding() { return 6; }
    static int keyColumnWidth(const QFontMetrics& metrics) {
        return metrics.horizontalAdvance(QLatin1Char('0')) * kKeyColumnChars;
    }
};

}  // namespace

QString elideFace(const QFont& font, const QString& text, int width) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    const qreal available = width - metrics.horizontalAdvance(ellipsis);
    if (available < 0) return {};
    qsizetype kept = 0;
    for (qsizetype end = 1; end < text.size(); ++end) {
        if (!isCutPoint(text, end)) continue;
        if (metrics.horizontalAdvance(text.left(end)) >= available) break;
        kept = end;
    }
    return text.left(kept) + ellipsis;
}

QString shortCategoryName(const QString& category) {
    const qsizetype dot = category.indexOf(QChar(0x30FB));
    return dot > 0 ? category.left(dot) : category;
}

QPoint placeAtPointer(QPoint pointer, QSize size, QRect screen) {
    const int x = std::max(screen.left(), std::min(pointer.x(), screen.right() + 1 - size.width()));
    const int y =
        std::max(screen.top(), std::min(pointer.y(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

PickerWindow::PickerWindow(PickerModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_model(model) {
    setObjectName(QStringLiteral("picker"));
    setWindowTitle(QStringLiteral("顔文字を選ぶ"));
    // Frameless, so the window draws its own edge.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#picker { border: 1px solid palette(mid); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_topRow = new QHBoxLayout;
    m_topRow->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(windowTitle(), this);
    m_title->setObjectName(QStringLiteral("pickerTitle"));
    m_topRow->addWidget(m_title, 1);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pickerMenu"));
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("pickerMenuButton"));
    m_menuButton->setText(QStringLiteral("…"));
    m_menuButton->setToolTip(QStringLiteral("メニュー"));
    m_menuButton->setAccessibleName(QStringLiteral("メニュー"));  // not "…" read out
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_topRow->addWidget(m_menuButton);
    layout->addLayout(m_topRow);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setAccessibleName(QStringLiteral("顔文字の一覧"));
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new PickerDelegate(m_list));
    m_list->setFont(pGothicFont(12));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->installEventFilter(this);
    layout->addWidget(m_list);
    // A click picks at once; the press only highlights.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) pick(index.row());
    });
    setFocusProxy(m_list);
    buildSearchRow();
}

void PickerWindow::buildSearchRow() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("pickerSearch"));
    m_field->setAccessibleName(QStringLiteral("顔文字を探す"));
    m_field->setPlaceholderText(QStringLiteral("読み・英語・顔文字で探す"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_field->hide();
    m_topRow->insertWidget(0, m_field, 1);
    connect(m_field, &QLineEdit::textEdited, this, &PickerWindow::searchChanged);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("pickerTabs"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // The faces set the window's width; the tabs scroll within it.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_tabs->hide();
    layout->insertWidget(1, m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, &PickerWindow::searchChanged);

    m_readingBar = new QWidget(this);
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
    layout->addWidget(m_readingBar);
    m_readingNote = new QLabel(this);
    m_readingNote->setObjectName(QStringLiteral("pickerReadingNote"));
    m_readingNote->setWordWrap(true);
    m_readingNote->hide();
    layout->addWidget(m_readingNote);

    m_noMatch = new QLabel(QStringLiteral("見つかりません"), m_list->viewport());
    m_noMatch->setObjectName(QStringLiteral("pickerNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setForegroundRole(QPalette::PlaceholderText);
    // The list's type, given outright: a child made before the window is first shown does
    // not take it on.
    m_noMatch->setFont(m_list->font());
    m_noMatch->hide();
}

void PickerWindow::showSearch(const QStringList& categories) {
    if (m_searching) return;
    m_searching = true;
    m_tabs->addTab(QStringLiteral("いつもの"));
    // The picker is narrow: a tab shows the first word of its category, the whole name is
    // its tooltip and what a screen reader says.
    for (const QString& category : categories) {
        const int tab = m_tabs->addTab(shortCategoryName(category));
        m_tabs->setTabToolTip(tab, category);
        m_tabs->setAccessibleTabName(tab, category);
    }
    m_title->hide();
    m_field->show();
    m_tabs->show();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    if (isVisible()) {
        fitList();
        fitOnScreen();
    }
}

void PickerWindow::resetSearch() {
    // The field's own signals stay on: its clear button goes with its text.
    const QSignalBlocker blockTabs(m_tabs);
    m_field->clear();
    m_tabs->setCurrentIndex(0);
    m_readingBar->hide();
    m_readingNote->hide();
    m_noMatch->hide();
}

void PickerWindow::showNoMatch(bool nothing) {
    m_noMatch->setVisible(nothing);
    if (nothing) m_noMatch->setGeometry(m_list->viewport()->rect());
}

void PickerWindow::askReadings(const QString& face, const QString& readings, const QString& note) {
    // In the picker itself: a dialog of its own would take the focus and close the picker.
    const QString frame = QStringLiteral("「%1」の読み:");
    const QFontMetrics metrics(m_readingLabel->font());
    const QMargins margins = layout()->contentsMargins();
    const int room = contentsRect().width() - margins.left() - margins.right() -
                     metrics.horizontalAdvance(frame.arg(QString()));
    m_readingLabel->setText(frame.arg(elideFace(m_readingLabel->font(), face, room)));
    m_readingLabel->setToolTip(face);
    m_readingField->setText(readings);
    // Told before the user types: at the limit a face without readings cannot gain any.
    m_readingNote->setText(note);
    m_readingNote->setVisible(!note.isEmpty());
    m_readingBar->show();
    // Grown by the bar, the picker stays whole on its screen.
    fitOnScreen();
    m_readingField->setFocus(Qt::OtherFocusReason);
    m_readingField->selectAll();
}

void PickerWindow::refuseReadings(const QString& note) {
    m_readingNote->setText(note);
    m_readingNote->show();
    m_readingField->selectAll();
}

void PickerWindow::endReading() {
    m_readingBar->hide();
    m_readingNote->hide();
    m_field->setFocus(Qt::OtherFocusReason);
}

bool PickerWindow::readingShown() const {
    return m_readingBar->isVisible();
}

void PickerWindow::fitOnScreen() {
    layout()->activate();
    adjustSize();
    if (const QScreen* screen = this->screen())
        move(placeAtPointer(pos(), size(), screen->availableGeometry()));
}

void PickerWindow::fitList() {
    // Room for a search's faces however few the slots and the history hold.
    const int rowHeight = m_model.rowCount() > 0 ? m_list->sizeHintForRow(0)
                                                 : QFontMetrics(m_list->font()).height() + 6;
    m_list->setFixedHeight(rowHeight * kVisibleRows + m_list->frameWidth() * 2);
}

void PickerWindow::prepareNativeWindow() {
    // For a moment after the window hid, Qt still holds it as the focus window, and takes the
    // focus coming back to it then as no change: the window would never become active, nor
    // notice the focus leaving it. A new native window is a change.
    if (!isVisible() && windowHandle() && QGuiApplication::focusWindow() == windowHandle())
        destroy();
    createWinId();
}

void PickerWindow::popUp(std::optional<QPoint> pointer) {
    // Sized to the faces: as wide as the widest, up to kVisibleRows tall.
    const int rows = std::clamp(m_model.rowCount(), 1, kVisibleRows);
    const int rowHeight =
        std::max(m_list->sizeHintForRow(0), QFontMetrics(m_list->font()).height());
    const int frame = m_list->frameWidth() * 2;
    const int width =
        std::max(m_list->sizeHintForColumn(0) + frame +
                     m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                 QFontMetrics(m_list->font()).horizontalAdvance(QLatin1Char('M')) * 12);
    m_list->setMinimumWidth(width);
    if (m_searching)
        fitList();
    else
        m_list->setFixedHeight(rowHeight * rows + frame);
    adjustSize();
    if (pointer) {
        const QScreen* screen = QGuiApplication::screenAt(*pointer);
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) move(placeAtPointer(*pointer, size(), screen->availableGeometry()));
    }
    if (m_model.rowCount() > 0) m_list->setCurrentIndex(m_model.index(0));
    m_list->scrollToTop();
    show();
    raise();
    activateWindow();
    m_list->setFocus(Qt::PopupFocusReason);
}

void PickerWindow::pick(int row) {
    if (row < 0 || row >= m_model.rowCount()) return;
    emit picked(row);
}

void PickerWindow::moveHighlight(int by) {
    const int count = m_model.rowCount();
    if (count == 0) return;
    const int row = std::clamp(m_list->currentIndex().row() + by, 0, count - 1);
    m_list->setCurrentIndex(m_model.index(row));
}

bool PickerWindow::handleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            hideWindow(true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pick(m_list->currentIndex().row());
            return true;
        case Qt::Key_Left:
            moveHighlight(-1);
            return true;
        case Qt::Key_Right:
            moveHighlight(1);
            return true;
        default:
            break;
    }
    // The digits pick whatever the keyboard layout; Ctrl or Alt with them is another chord.
    const Qt::KeyboardModifiers chord =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chord && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        const int row = m_model.rowOfKey(QString(QChar(event->key())));
        if (row >= 0) pick(row);
        return true;
    }
    return false;
}

bool PickerWindow::routeSearchKey(QObject* watched, QKeyEvent* key) {
    if (watched == m_readingField) {
        // Esc and Enter end the reading, not the picker.
        if (key->key() == Qt::Key_Escape) {
            endReading();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit readingsEntered(m_readingField->text());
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
                QCoreApplication::sendEvent(m_list, key);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (!m_field->text().isEmpty()) return false;
                QCoreApplication::sendEvent(m_list, key);
                return true;
            default:
                break;
        }
        if (isDigitKey(key) && !isChord(key)) {
            QCoreApplication::sendEvent(m_list, key);
            return true;
        }
        return false;
    }
    if (watched == m_list && !isChord(key) && !isDigitKey(key) && !key->text().isEmpty() &&
        key->text().front().isPrint()) {
        // Typing with the list focused goes on in the field.
        m_field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_field, key);
        return true;
    }
    return false;
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_searching && routeSearchKey(watched, key)) return true;
        if (watched == m_list && handleKey(key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PickerWindow::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

void PickerWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The user went elsewhere: the picker was not wanted. Its own menu does not count.
    if (event->type() == QEvent::ActivationChange && !m_hiding && isVisible() &&
        !isActiveWindow() && !QApplication::activePopupWidget() && !m_menu->isVisible())
        hideWindow(true);
}

void PickerWindow::closeAfterPick() {
    hideWindow(false);
}

void PickerWindow::hideWindow(bool dismissing) {
    if (m_hiding || !isVisible()) return;
    m_hiding = true;
    hide();
    m_hiding = false;
    if (dismissing) emit dismissed();
}

}  // namespace windows
