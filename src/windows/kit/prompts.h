// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QValidator>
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
        kOkInformation = 64,         // OK; information icon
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

    /**
     * A question with buttons of its own captions; returns the index of the one pressed, or
     * `cancel` when the box is closed. `preferred` is the default button.
     */
    virtual int choose(QWidget* parent, const QString& text, const QString& title,
                       const QStringList& buttons, int preferred, int cancel) = 0;

    enum class FileMode { Open, Save };
    /**
     * The file picker: a path to open or save, nullopt when cancelled. `filters` are name
     * filters ("Mozc (*.txt)"); `filter` (when given) receives the index of the one chosen.
     */
    virtual std::optional<QString> fileName(QWidget* parent, FileMode mode, const QString& title,
                                            const QStringList& filters, int* filter) = 0;
};

/** What a box says when it refused text with a tab, a line break or another control character. */
QString controlCharsRefusedText();
/** Says controlCharsRefusedText() beside the box, as a tooltip: the text was not taken. */
void tellControlCharsRefused(QWidget* box);

/**
 * For a line edit whose text becomes a face's: an edit that would bring in a control
 * character is undone, and the field says so.
 */
class ControlCharsRefused final : public QValidator {
  public:
    /** field: the line edit it is set on, which also owns it. */
    explicit ControlCharsRefused(QWidget* field);
    State validate(QString& input, int& pos) const override;

  private:
    QWidget* m_field;
};

/** The prompts in force: real dialogs unless a test installed its own. */
Prompts& prompts();
/** Installs prompts for tests (not owned); nullptr restores the real dialogs. */
void setPrompts(Prompts* prompts);

}  // namespace windows
