// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace app {

/** What a start with a command asks of the program. */
enum class Command { None, Pick, Palette };

/**
 * How long a start with a command waits for the running copy to take it. A command not taken
 * by then is given up on: the running copy never carries it out later.
 */
constexpr int kHandOverWaitMs = 3000;

/** The longest startup token a hand-over carries. */
constexpr qsizetype kMaxStartupTokenBytes = 200;

/**
 * Whether token can travel with a command: 1 to kMaxStartupTokenBytes printable ASCII
 * characters, no space. Startup ids and activation tokens are of that form.
 */
bool isStartupToken(QByteArrayView token);

/**
 * The message that hands the command over to a running copy: its word, then a space and the
 * startup token when there is one that isStartupToken(), and a newline.
 */
QByteArray handOverMessage(Command command, QByteArrayView startupToken = {});

/**
 * Reads one hand-over message as its bytes arrive, in pieces of any size. Only the fixed words,
 * each alone or with a space and a startup token, followed by a newline are taken; anything
 * else, or more than kMaxBytes without a newline, is rejected. The message ends at its
 * newline, and nothing after a decision changes it, so the decision is the same however the
 * bytes are cut into pieces.
 */
class HandOverReader final {
  public:
    /** The longest message, newline included. */
    static constexpr qsizetype kMaxBytes = 16 + kMaxStartupTokenBytes;

    enum class State { Reading, Accepted, Rejected };

    /** Takes the next bytes; returns the state after them. */
    State feed(QByteArrayView bytes);
    State state() const { return m_state; }
    /** The command once accepted. */
    Command command() const { return m_command; }
    /** The startup token that came with it, once accepted; empty when none did. */
    QByteArray startupToken() const { return m_token; }

  private:
    State decide();

    QByteArray m_bytes;
    State m_state = State::Reading;
    Command m_command = Command::None;
    QByteArray m_token;
};

}  // namespace app
