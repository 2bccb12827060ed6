// SPDX-License-Identifier: MIT
#include "app/handovermessage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace app {

namespace {
// Both directions use this table: handOverMessage() writes these words and decide() matches them.
// A word must hold no space or newline, since those end it when read.
constexpr std::array<std::pair<Command, const char*>, 2> kWords{{
    {Command::Pick, "pick"},
    {Command::Palette, "palette"},
}};
}  // namespace

bool isStartupToken(QByteArrayView token) {
    // Bytes above 0x7F fail whether char is signed (negative) or unsigned (past '~').
    return !token.isEmpty() && token.size() <= kMaxStartupTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
}

QByteArray handOverMessage(Command command, QByteArrayView startupToken) {
    for (const auto& [c, word] : kWords) {
        if (c != command) continue;
        QByteArray message(word);
        // A token that could not be read back is left out: the command still goes.
        if (isStartupToken(startupToken)) message += ' ' + startupToken.toByteArray();
        return message + '\n';
    }
    // A command with no word, such as Command::None, gives an empty message, without even a
    // newline.
    return {};
}

HandOverReader::State HandOverReader::feed(QByteArrayView bytes) {
    if (m_state != State::Reading) return m_state;
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype taken = end < 0 ? bytes.size() : end;
    // Checked before appending, so m_bytes stays bounded. The newline is not counted in taken:
    // with kMaxBytes at 216, 215 bytes plus the newline still pass.
    if (m_bytes.size() + taken >= kMaxBytes) return m_state = State::Rejected;
    m_bytes.append(bytes.first(taken));
    // The message ends at its newline; the connection is closed then, whatever follows.
    if (end < 0) return m_state;
    return m_state = decide();
}

HandOverReader::State HandOverReader::decide() {
    const qsizetype space = m_bytes.indexOf(' ');
    const QByteArrayView word = QByteArrayView(m_bytes).first(space < 0 ? m_bytes.size() : space);
    const QByteArrayView token =
        space < 0 ? QByteArrayView() : QByteArrayView(m_bytes).sliced(space + 1);
    // "pick" passes without a token, but "pick " has an empty one and is rejected; so is "pick a
    // b", whose token "a b" holds a space.
    if (space >= 0 && !isStartupToken(token)) return State::Rejected;
    for (const auto& [c, w] : kWords) {
        if (word == w) {
            m_command = c;
            m_token = token.toByteArray();
            return State::Accepted;
        }
    }
    return State::Rejected;
}

}  // namespace app
