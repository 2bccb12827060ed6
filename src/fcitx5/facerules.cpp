// SPDX-License-Identifier: MIT
#include "fcitx5/facerules.h"

#include "fcitx5/facecommitprotocol.h"
#include "kao/controlchar.h"

namespace facecommit {

namespace {

// The code point starting at text[i], advancing i; -1 for anything but well-formed UTF-8.
long nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    long cp;
    long least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    if (text.size() - i < length) return -1;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += length;
    return cp;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view checkText(std::string_view text) {
    if (text.empty()) return reason::kEmpty;
    if (text.size() > kMaxTextBytes) return reason::kTooLong;
    for (std::size_t i = 0; i < text.size();) {
        const long cp = nextCodePoint(text, i);
        if (cp < 0) return reason::kNotUtf8;
        if (kao::isControlChar(char32_t(cp))) return reason::kControl;
    }
    return {};
}

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

bool programMatches(std::string_view program, const std::vector<std::string>& names) {
    if (names.empty()) return true;
    for (const std::string& name : names) {
        if (name.size() != program.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = lower(name[i]) == lower(program[i]);
        if (same) return true;
    }
    return false;
}

FieldVerdict judgeField(bool focused, std::string_view program, FieldKind kind,
                        const std::vector<std::string>& programs, std::string_view own) {
    if (!focused) return {Verdict::Wait, reason::kNoFocus};
    // Our own windows cannot be told from others' then. Refused at once rather than waited
    // on: where one field is unnamed every field of that frontend is, and the usual ways
    // should go on without delay.
    if (program.empty()) return {Verdict::Refuse, reason::kUnnamed};
    if (program == kOwnProgram || program == kOwnAppId || (!own.empty() && program == own))
        return {Verdict::Wait, reason::kOwnWindow};
    if (!programMatches(program, programs)) return {Verdict::Wait, reason::kOtherProgram};
    if (kind.sensitive) return {Verdict::Refuse, reason::kPassword};
    if (kind.withoutInputMethod) return {Verdict::Refuse, reason::kNoInputMethod};
    if (kind.unknown) return {Verdict::Refuse, reason::kUnknownKind};
    return {Verdict::Commit, reason::kCommitted};
}

void FieldKinds::focusIn(const void* field, std::uint64_t flags) {
    if (flags == 0)
        m_unknown.insert(field);
    else
        m_unknown.erase(field);  // a later focus: the frontend asks the field's hints now
}

void FieldKinds::capabilityChanged(const void* field, std::uint64_t oldFlags) {
    // The first flags of a field made by its focus are the frontend's own; any change after
    // them comes from asking the field.
    if (oldFlags != 0) m_unknown.erase(field);
}

void FieldKinds::keyTyped(const void* field) {
    m_unknown.erase(field);
    m_typed.insert(field);
}

bool RateLimit::allow(std::uint64_t nowUs) {
    if (m_any && nowUs - m_last < kMinIntervalUs) return false;
    m_any = true;
    m_last = nowUs;
    return true;
}

}  // namespace facecommit
