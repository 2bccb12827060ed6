// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "app/handovermessage.h"
#include "fuzzsupport.h"

using app::Command;
using app::HandOverReader;

// The running copy reads whatever any local process sends: in pieces as they arrive, it must
// take exactly a known word, alone or with a space and a startup token, and its newline, and
// decide the same however the bytes are cut.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte says where the rest is cut into pieces.
    const unsigned cut = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    HandOverReader whole;
    whole.feed(bytes);
    HandOverReader pieces;
    qsizetype at = 0;
    for (unsigned step = 0; at < bytes.size(); ++step) {
        const qsizetype length = 1 + qsizetype((cut >> (step % 8)) & 3);
        pieces.feed(QByteArrayView(bytes).sliced(at, std::min(length, bytes.size() - at)));
        at += length;
    }
    // However the bytes are cut, the decision is the same.
    if (pieces.state() != whole.state()) fuzz::fail("pieces and the whole input disagree");
    if (pieces.command() != whole.command() || pieces.startupToken() != whole.startupToken())
        fuzz::fail("pieces and the whole input differ");

    // The message is everything up to its first newline.
    const qsizetype newline = bytes.indexOf('\n');
    const QByteArray message = newline < 0 ? QByteArray() : bytes.left(newline + 1);
    // Built again from its parts, a well-formed message is the same bytes.
    const qsizetype space = message.indexOf(' ');
    const QByteArray token = space < 0 ? QByteArray() : message.mid(space + 1).chopped(1);
    const bool known = !message.isEmpty() && (space < 0 || app::isStartupToken(token)) &&
                       (message == app::handOverMessage(Command::Pick, token) ||
                        message == app::handOverMessage(Command::Palette, token));
    if ((whole.state() == HandOverReader::State::Accepted) != known)
        fuzz::fail(
            "a message was taken that is not a word, a token and a newline, or one was "
            "refused");
    if (known && app::handOverMessage(whole.command(), whole.startupToken()) != message)
        fuzz::fail("the command or token taken is not the one sent");
    if (!whole.startupToken().isEmpty() && !app::isStartupToken(whole.startupToken()))
        fuzz::fail("a token was taken that is not printable, bounded ASCII");
    if (whole.state() == HandOverReader::State::Reading &&
        (bytes.contains('\n') || bytes.size() >= HandOverReader::kMaxBytes))
        fuzz::fail("still reading after a newline or past the limit");
    return 0;
}
