// SPDX-License-Identifier: MIT
#include "windows/kit/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>
#include <vector>

#include "kao/kao.h"

namespace windows {

namespace {

// A box with no window of ours to stand on (the second copy's, one from a hidden picker) is
// the user's to see now: a desktop that keeps a new window from taking the focus would stack
// it behind the window in front, the first copy's among them.
void keepAloneOnTop(QMessageBox& box, QWidget* parent) {
    if (!parent) box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

class DialogPrompts final : public Prompts {
  public:
    Answer message(QWidget* parent, const QString& text, Style style,
                   const QString& title) override {
        QMessageBox box(parent);
        keepAloneOnTop(box, parent);
        box.setWindowTitle(title);
        box.setText(text);
        // The program speaks Japanese whatever the locale; the buttons read as the system's
        // own message boxes do in Japanese.
        std::vector<std::pair<QPushButton*, Answer>> answers;
        auto add = [&](const char16_t* caption, QMessageBox::ButtonRole role, Answer answer) {
            QPushButton* b = box.addButton(QString::fromUtf16(caption), role);
            answers.emplace_back(b, answer);
            return b;
        };
        switch (style) {
            case kAbortRetryIgnoreStop: {
                box.setIcon(QMessageBox::Critical);
                // By their own roles (Abort rejects, Retry and Ignore accept) Qt would reorder
                // them; one role that no platform layout reverses keeps the style's order.
                QPushButton* abort = add(u"中止(&A)", QMessageBox::ActionRole, Abort);
                add(u"再試行(&R)", QMessageBox::ActionRole, Retry);
                add(u"無視(&I)", QMessageBox::ActionRole, Ignore);
                box.setDefaultButton(abort);
                // Closing the box answers Abort; it never leaves a start-up undecided.
                box.setEscapeButton(abort);
                break;
            }
            case kOkExclamation:
                box.setIcon(QMessageBox::Warning);
                box.setDefaultButton(add(u"OK", QMessageBox::AcceptRole, Ok));
                break;
            case kOkInformation:
                box.setIcon(QMessageBox::Information);
                box.setDefaultButton(add(u"OK", QMessageBox::AcceptRole, Ok));
                break;
            case kOkCancelQuestion:
                box.setIcon(QMessageBox::Question);
                add(u"OK", QMessageBox::AcceptRole, Ok);
                box.setDefaultButton(add(u"キャンセル", QMessageBox::RejectRole, Cancel));
                break;
        }
        box.exec();
        for (const auto& [button, answer] : answers)
            if (box.clickedButton() == button) return answer;
        if (style == kOkExclamation || style == kOkInformation) return Ok;
        return style == kAbortRetryIgnoreStop ? Abort : Cancel;
    }

    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& proposed) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(proposed);
        dialog.setOption(QInputDialog::NoButtons, false);
        // The prompt is a long sentence; let it wrap instead of making a window wider than
        // the screen.
        if (auto* label = dialog.findChild<QLabel*>()) label->setWordWrap(true);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("キャンセル"));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

    int choose(QWidget* parent, const QString& text, const QString& title,
               const QStringList& buttons, int preferred, int cancel) override {
        QMessageBox box(parent);
        keepAloneOnTop(box, parent);
        box.setWindowTitle(title);
        box.setText(text);
        box.setIcon(QMessageBox::Question);
        QList<QPushButton*> pushed;
        for (const QString& caption : buttons)
            pushed << box.addButton(caption, QMessageBox::ActionRole);
        if (preferred >= 0 && preferred < pushed.size()) box.setDefaultButton(pushed[preferred]);
        if (cancel >= 0 && cancel < pushed.size()) box.setEscapeButton(pushed[cancel]);
        box.exec();
        const qsizetype i = pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
        return i >= 0 ? int(i) : cancel;
    }

    std::optional<QString> fileName(QWidget* parent, FileMode mode, const QString& title,
                                    const QStringList& filters, int* filter) override {
        QFileDialog dialog(parent, title);
        dialog.setAcceptMode(mode == FileMode::Save ? QFileDialog::AcceptSave
                                                    : QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == FileMode::Save ? QFileDialog::AnyFile
                                                  : QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        if (mode == FileMode::Save) dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (filter) *filter = int(filters.indexOf(dialog.selectedNameFilter()));
        return dialog.selectedFiles().first();
    }
};

DialogPrompts g_dialogs;
Prompts* g_current = nullptr;

}  // namespace

QString controlCharsRefusedText() {
    return QStringLiteral("タブ・改行などの制御文字は顔文字に使えません。入力は取り消しました。");
}

void tellControlCharsRefused(QWidget* box) {
    if (!box) return;
    // Under the box, where the eye is; it goes at the next keystroke or move of the pointer.
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), controlCharsRefusedText(), box);
}

ControlCharsRefused::ControlCharsRefused(QWidget* field) : QValidator(field), m_field(field) {}

QValidator::State ControlCharsRefused::validate(QString& input, int& pos) const {
    (void)pos;
    if (!kao::holdsControlChars(input)) return Acceptable;
    tellControlCharsRefused(m_field);
    return Invalid;
}

Prompts& prompts() {
    return g_current ? *g_current : g_dialogs;
}

void setPrompts(Prompts* p) {
    g_current = p;
}

}  // namespace windows
