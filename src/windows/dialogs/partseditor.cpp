// SPDX-License-Identifier: MIT
#include "windows/dialogs/partseditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "kao/faceeditor.h"
#include "store/settings/keys.h"
#include "windows/kit/fonts.h"
#include "windows/kit/prompts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"

namespace windows {

namespace {
constexpr std::array<int, kao::kColumns> kIndiLefts{90, 495, 900, 1305, 1710, 2115, 2520, 2925};
const std::array<QString, kao::kColumns> kIndiCaptions{
    QStringLiteral("＼"), QStringLiteral("("), QStringLiteral("^"), QStringLiteral("_"),
    QStringLiteral("^"),  QStringLiteral(";"), QStringLiteral(")"), QStringLiteral("／")};
}  // namespace

PartsEditor::PartsEditor(kao::FaceEditor& editor, store::SettingsStore& store, QWidget* parent)
    : ToolWindow(parent), m_editor(editor), m_store(store) {
    setObjectName(QStringLiteral("frmBuhin"));
    setFont(pGothicFont(9));
    setFixedSize(twipsRect(0, 0, 3390, 3300).size());

    for (int k = 0; k < kao::kColumns; ++k) {
        auto* label = new QLabel(kIndiCaptions[k], this);
        label->setObjectName(QStringLiteral("lblIndi(%1)").arg(k));
        label->setGeometry(twipsRect(kIndiLefts[k], 0, 375, 240));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(terminalFont(9.75, true));
        label->setAutoFillBackground(true);
        label->installEventFilter(this);
        m_lblIndi[k] = label;
        highlight(k, false);
    }
    for (int e = 0; e < kao::kStoredEntries; ++e) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtData(%1)").arg(e));
        box->setAccessibleName(QStringLiteral("候補 %1").arg(e + 1));
        box->setGeometry(twipsRect(e < 8 ? 90 : 1755, 315 + 315 * (e % 8), 1545, 285));
        box->setFont(gridFitted(terminalFont(9.75)));
        connect(box, &QLineEdit::textChanged, this, [this] { m_dirty = true; });
        // Entries become part texts: what a part box refuses is refused here first.
        box->setValidator(new ControlCharsRefused(box));
        m_txtData[e] = box;
    }
    // The caption is the program's own, unbalanced parenthesis included.
    m_cmdReload = new QPushButton(QStringLiteral("やり直し&R)"), this);
    m_cmdReload->setObjectName(QStringLiteral("cmdReload"));
    m_cmdReload->setGeometry(twipsRect(90, 2880, 1140, 330));
    connect(m_cmdReload, &QPushButton::clicked, this, &PartsEditor::loadColumn);
    m_cmdClose = new QPushButton(QStringLiteral("OK(&C)"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(twipsRect(2385, 2880, 915, 330));
    connect(m_cmdClose, &QPushButton::clicked, this, &QWidget::close);
    setEscapeButton(m_cmdClose);

    // Load handling.
    m_editor.setPartsEnabled(false);
    setWindowTitle(kao::appTitle() + QStringLiteral("　部品編集"));
    placeWindow(*this, m_store, store::keys::kFormBuhin, 2, 3);
    loadColumn();
}

PartsEditor::~PartsEditor() = default;

void PartsEditor::highlight(int column, bool on) {
    m_lblIndi[column]->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
}

void PartsEditor::loadColumn() {
    const int column = m_editor.curColumn();
    highlight(column, true);
    const kao::BuhinList& list = m_editor.list(column);
    for (int e = 0; e < kao::kStoredEntries; ++e) m_txtData[e]->setText(list.at(e));
    m_dirty = false;
}

void PartsEditor::applyColumn() {
    const int column = m_editor.curColumn();
    highlight(column, false);
    // Ascending order: where the list is shorter, each write appends.
    for (int e = 0; e < kao::kStoredEntries; ++e)
        m_editor.setEntry(column, e, m_txtData[e]->text());
    m_dirty = false;
}

void PartsEditor::chooseColumn(int column) {
    if (column == m_editor.curColumn() || column < 0 || column >= kao::kColumns) return;
    highlight(m_editor.curColumn(), false);
    applyColumn();
    m_editor.setCurColumn(column);
    loadColumn();
}

bool PartsEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (int k = 0; k < kao::kColumns; ++k) {
        // A click is a left press and release on the same label.
        if (watched != m_lblIndi[k]) continue;
        if (mouse->button() == Qt::LeftButton &&
            m_lblIndi[k]->rect().contains(mouse->position().toPoint()))
            chooseColumn(k);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PartsEditor::closeHandling() {
    storeWindowPlace(*this, m_store, store::keys::kFormBuhin);
    m_editor.setPartsEnabled(true);
    if (m_dirty) applyColumn();
}

}  // namespace windows
