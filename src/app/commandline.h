// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "app/handovermessage.h"

namespace app {

/** Faces --search prints unless --limit says otherwise. */
inline constexpr int kDefaultSearchLimit = 50;
/** Longest query --search takes, in characters. */
inline constexpr int kMaxSearchQuery = 256;

/** What the command line asks for. */
struct CommandLine {
    /** Search and List print faces and end: no display, no running copy, nothing written. */
    enum class Action { Start, Help, Version, Error, Search, List };
    Action action = Action::Start;
    /** With Start: the command to carry out, here or in the copy already running. */
    Command command = Command::None;
    /** With Error: the one line that says what was wrong. */
    QString error;
    /** With Search: the words, joined by single spaces. */
    QString query;
    /** With Search: most faces printed. */
    int limit = kDefaultSearchLimit;
};

/**
 * Reads the arguments that follow the program's name: at most one of the known options,
 * or --search with its words and an optional --limit N, or --list.
 */
CommandLine parseCommandLine(const QStringList& arguments);

/** The same from main()'s arguments; one that is not UTF-8 is an error. */
CommandLine parseArguments(int argc, const char* const* argv);

/**
 * What a start says when the copy at pid (0: not known) did not take its command in time:
 * that the command was dropped for good, and how to get the copy going again.
 */
QString noAnswerText(Command command, qint64 pid);

/** The usage text --help prints. */
QString usageText();

/** The line --version prints. */
QString versionText();

}  // namespace app
