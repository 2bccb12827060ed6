// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "app/handovermessage.h"

namespace app {

/** What the command line asks for. */
struct CommandLine {
    enum class Action { Start, Help, Error };
    Action action = Action::Start;
    /** With Start: the command to carry out, here or in the copy already running. */
    Command command = Command::None;
    /** With Error: the one line that says what was wrong. */
    QString error;
};

/** Reads the arguments that follow the program's name: at most one of the known options. */
CommandLine parseCommandLine(const QStringList& arguments);

/**
 * What a start says when the copy at pid (0: not known) did not take its command in time:
 * that the command was dropped for good, and how to get the copy going again.
 */
QString noAnswerText(Command command, qint64 pid);

/** The usage text --help prints. */
QString usageText();

}  // namespace app
