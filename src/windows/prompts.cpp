/*
 * Puts questions to the user through one replaceable object. Callers fetch it with prompts() and
 * get modal Qt dialogs unless setPrompts() has put another implementation in their place. Both
 * dialog methods build their box on the stack, block in exec() until the user answers, and turn
 * the result into a plain value, so no dialog outlives its call.
 */
#include "prompts.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace windows {

namespace {

class DialogPrompts final : public Prompts {
  public:
    Answer message(QWidget* parent, const QString& text, Style style,
                   const QString& title) override {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (style) {
            case kAbortRetryIgnoreStop:
                box.setIcon(QMessageBox::Critical);
                box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry |
                                       QMessageBox::Ignore);
                box.setDefaultButton(QMessageBox::Abort);
                break;
            case kOkExclamation:
                box.setIcon(QMessageBox::Warning);
                box.setStandardButtons(QMessageBox::Ok);
                box.setDefaultButton(QMessageBox::Ok);
                break;
            case kOkCancelQuestion:
                box.setIcon(QMessageBox::Question);
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                // Enter on an untouched box takes the default button, so here it declines rather
                // than agrees.
                box.setDefaultButton(QMessageBox::Cancel);
                break;
        }
        // The program speaks Japanese whatever the locale; the buttons read as the system's
        // own message boxes do in Japanese.
        const std::pair<QMessageBox::StandardButton, const char16_t*> captions[] = {
            {QMessageBox::Ok, u"OK"},           {QMessageBox::Cancel, u"キャンセル"},
            {QMessageBox::Abort, u"中止(&A)"},  {QMessageBox::Retry, u"再試行(&R)"},
            {QMessageBox::Ignore, u"無視(&I)"},
        };
        // button() gives null for a button the style did not add, so one table serves all three
        // styles.
        for (const auto& [which, caption] : captions)
            if (QAbstractButton* b = box.button(which)) b->setText(QString::fromUtf16(caption));
        switch (box.exec()) {
            case QMessageBox::Ok:
                return Ok;
            case QMessageBox::Abort:
                return Abort;
            case QMessageBox::Retry:
                return Retry;
            case QMessageBox::Ignore:
                return Ignore;
            default:
                // Cancel lands here, as does any result not listed above; a box that offers only
                // OK still answers Ok.
                return style == kOkExclamation ? Ok : Cancel;
        }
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
        // Cancelling gives nullopt, while OK on an emptied field gives an empty string, so callers
        // can tell the two apart.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }
};

DialogPrompts g_dialogs;
// Null means that g_dialogs answers.
Prompts* g_current = nullptr;

}  // namespace

Prompts& prompts() {
    return g_current ? *g_current : g_dialogs;
}

// Takes no ownership: p must stay alive until another call replaces it. Null brings the dialogs
// back.
void setPrompts(Prompts* p) {
    g_current = p;
}

}  // namespace windows
