// SPDX-License-Identifier: MIT
#include "windows/picker/pickerwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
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
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    m_topRow->addWidget(title, 1);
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

bool PickerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event)))
        return true;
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
