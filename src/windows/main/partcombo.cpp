// SPDX-License-Identifier: MIT
#include "windows/main/partcombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "kao/faceeditor.h"

namespace windows {

namespace {

// The style's rows are as tall as the font's line, and the fallback font draws "~" above it;
// rows a little taller keep every glyph whole. Painting stays the style's.
class RoomyRows final : public QAbstractItemDelegate {
  public:
    RoomyRows(QAbstractItemDelegate* inner, QObject* parent)
        : QAbstractItemDelegate(parent), m_inner(inner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_inner) m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = m_inner ? m_inner->sizeHint(option, index) : QSize();
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + kRowPadding));
        return size;
    }

  private:
    static constexpr int kRowPadding = 6;
    QPointer<QAbstractItemDelegate> m_inner;
};

}  // namespace

PartCombo::PartCombo(int column, kao::FaceEditor& editor, const QRect& geometry, QWidget* parent)
    : QComboBox(parent), m_column(column), m_editor(editor) {
    setObjectName(QStringLiteral("cboBuhin(%1)").arg(column));
    // Placed first: a box made editable before it has a size sizes itself to its contents.
    setGeometry(geometry);
    makeEditable();
    // The list belongs to the editor: the combo box must never add the typed text itself.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    view()->setItemDelegate(new RoomyRows(view()->itemDelegate(), view()));
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_editor.setText(m_column, text); });
    connect(this, &QComboBox::activated, this, [this](int pos) { m_editor.select(m_column, pos); });
    mirrorList();
}

void PartCombo::makeEditable() {
    // As setEditable(true) does, but through a line edit of our own that already has a bare
    // completer: given one without, the combo box builds a default completer over its list,
    // which these boxes never use and which costs more at start-up than the rest of the box.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this))
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(new QCompleter(edit));
    setLineEdit(edit);
    setCompleter(nullptr);
    // The list's rows and margins follow the style for an editable box once the box hears
    // of a style change, as it does when made editable.
    QEvent restyle(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &restyle);
}

void PartCombo::mirrorList(int formerSelection) {
    const QStringList& entries = m_editor.list(m_column).entries();
    const int size = int(entries.size());
    const QSignalBlocker block(this);
    // Loading and seeding change one entry at a time: touch only the items that differ
    // instead of building the whole list again for every entry.
    const int common = std::min(count(), size);
    for (int i = 0; i < common; ++i)
        if (itemText(i) != entries.at(i)) setItemText(i, entries.at(i));
    while (count() > size) removeItem(count() - 1);
    if (count() < size) addItems(entries.mid(count()));
    if (formerSelection >= 0 && formerSelection < count()) setCurrentIndex(formerSelection);
    const int selection = m_editor.box(m_column).selection;
    if (selection >= 0 && selection < count()) setCurrentIndex(selection);
    if (lineEdit()->text() != m_editor.text(m_column)) lineEdit()->setText(m_editor.text(m_column));
}

void PartCombo::mirrorText(const QString& text) {
    // Setting the same text again would move the cursor while the user types.
    if (lineEdit()->text() == text) return;
    const QSignalBlocker block(this);
    lineEdit()->setText(text);
}

void PartCombo::mirrorSelection(int pos) {
    // A typed text clears the editor's selection; the combo box keeps its index, since
    // clearing it would also clear the text being typed.
    if (pos < 0 || pos >= count()) return;
    const QSignalBlocker block(this);
    setCurrentIndex(pos);
}

void PartCombo::showPopup() {
    m_editor.dropDown(m_column);
    // The list is as wide as its longest entry, not as the (narrow) box.
    QAbstractItemView* list = view();
    const int scrollBar =
        count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

void PartCombo::keyPressEvent(QKeyEvent* event) {
    int code = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        code = kao::FaceEditor::kEnterKey;
    else if (!event->text().isEmpty())
        code = event->text().at(0).unicode();
    if (code != 0) m_editor.keyPressed(m_column, code);
    QComboBox::keyPressEvent(event);
}

void PartCombo::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // While the boxes are being disabled for the parts editor, the focus slides along them
    // to the right; that is not the user choosing a column.
    if (!m_editor.partsEnabled()) return;
    m_editor.focusIn(m_column, QApplication::activeWindow() == window());
}

void PartCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Dropping the list down moves the focus into the popup; the box has not been left.
    if (event->reason() != Qt::PopupFocusReason) m_editor.focusOut(m_column);
}

}  // namespace windows
