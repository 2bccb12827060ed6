// SPDX-License-Identifier: MIT
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fcitx5/facecommitprotocol.h"
#include "fcitx5/facerules.h"

// The addon checks text from the bus itself before an input method commits it: what it lets
// through must be well-formed UTF-8 of at most 1 KiB without a control character or a line or
// paragraph separator (as Qt's character categories tell them), and what it calls malformed,
// Qt's decoder must find malformed too.
namespace {

bool breaksAFace(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view reason = facecommit::checkText(text);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(data, qsizetype(size)));
    const bool wellFormed = !decoder.hasError();
    if (reason.empty()) {
        if (!wellFormed || size == 0 || size > facecommit::kMaxTextBytes) __builtin_trap();
        for (QChar c : decoded)
            if (breaksAFace(c)) __builtin_trap();
    } else if (reason == facecommit::reason::kNotUtf8) {
        if (wellFormed) __builtin_trap();
    } else if (reason == facecommit::reason::kControl) {
        bool control = false;
        for (QChar c : decoded) control = control || breaksAFace(c);
        if (!control) __builtin_trap();
    }
    return 0;
}
