// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace windows {

/**
 * Message boxes and the input box. Every window asks through prompts(), so tests can answer
 * with a scripted implementation instead of a blocking dialog.
 */
class Prompts {
  public:
    /** The program's message box styles. */
    enum Style {
        kAbortRetryIgnoreStop = 18,  // Abort, Retry, Ignore; stop icon
        kOkExclamation = 48,         // OK; exclamation icon
        kOkCancelQuestion = 289,     // OK, Cancel; question icon; Cancel the default
    };
    enum Answer { Ok, Cancel, Abort, Retry, Ignore };

    virtual ~Prompts() = default;
    /** Shows a message box of the given style and returns the button pressed. */
    virtual Answer message(QWidget* parent, const QString& text, Style style,
                           const QString& title) = 0;
    /** Shows the input box; nullopt when cancelled. */
    virtual std::optional<QString> input(QWidget* parent, const QString& prompt,
                                         const QString& title, const QString& proposed) = 0;
};

/** The prompts in force: real dialogs unless a test installed its own. */
Prompts& prompts();
/** Installs prompts for tests (not owned); nullptr restores the real dialogs. */
void setPrompts(Prompts* prompts);

}  // namespace windows
