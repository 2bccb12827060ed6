// SPDX-License-Identifier: MIT
#include "app/handovermessage.h"

#include <array>
#include <utility>

namespace app {

namespace {
constexpr std::array<std::pair<Command, const char*>, 2> kWords{{
    {Command::Pick, "pick"},
    {Command::Palette, "palette"},
}};
}  // namespace

QByteArray handOverMessage(Command command) {
    for (const auto& [c, word] : kWords)
        if (c == command) return QByteArray(word) + '\n';
    return {};
}

HandOverReader::State HandOverReader::feed(QByteArrayView bytes) {
    if (m_state != State::Reading) return m_state;
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype taken = end < 0 ? bytes.size() : end;
    if (m_bytes.size() + taken >= kMaxBytes) return m_state = State::Rejected;
    m_bytes.append(bytes.first(taken));
    // The message ends at its newline; the connection is closed then, whatever follows.
    if (end < 0) return m_state;
    for (const auto& [c, word] : kWords) {
        if (m_bytes == word) {
            m_command = c;
            return m_state = State::Accepted;
        }
    }
    return m_state = State::Rejected;
}

}  // namespace app
