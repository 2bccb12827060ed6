// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The addon's checks, free of fcitx5 so that tests and the fuzzer run them alone.
namespace facecommit {

/** The longest text the addon commits, in bytes of UTF-8. */
inline constexpr std::size_t kMaxTextBytes = 1024;
/** The shortest time between two calls a person could make by picking faces. */
inline constexpr std::uint64_t kMinIntervalUs = 100'000;
/** How long a call waits for a field to take the focus when none of the right one has it. */
inline constexpr std::uint64_t kFocusWaitUs = 1'500'000;
/**
 * How long a field that just took the focus has to say what it is, counted from the last thing
 * it says: its frontend's messages that follow a focus come within a millisecond here, and
 * Qt's sends one message per flag it changes. A field that has typed keys needs no such
 * moment, and a field seen for the first time is refused.
 */
inline constexpr std::uint64_t kSettleUs = 3'000;
/** The program whose own windows never receive a face. */
inline constexpr char kOwnProgram[] = "picoran";
/** Its app id, by which fcitx5's wayland frontend names a field where the compositor says. */
inline constexpr char kOwnAppId[] = "io.github.picoran.Picoran";

/**
 * Why text may not be committed, or an empty view when it may: empty, longer than
 * kMaxTextBytes, not well-formed UTF-8 (overlong forms and surrogates included), or holding a
 * character that never belongs in a face (kao::isControlChar: C0, DEL, C1, line and paragraph
 * separators), which a field or a terminal could take as a key or a line break.
 */
std::string_view checkText(std::string_view text);

/** Whether two keys are equal, in a time that depends on their lengths only. */
bool sameKey(std::string_view a, std::string_view b);

/** Whether program is one of names, ignoring ASCII case; an empty list takes any program. */
bool programMatches(std::string_view program, const std::vector<std::string>& names);

/** What a call does with the field that has the focus. */
enum class Verdict {
    Commit,
    /** Answer now, refused. */
    Refuse,
    /** Not this field: the focus may be on its way to the right one (our window closing). */
    Wait,
};

struct FieldVerdict {
    Verdict verdict;
    /** Why it did not commit; a reason word of the protocol. */
    std::string_view reason;
};

/** What the field's frontend says of it. */
struct FieldKind {
    /** A password or otherwise sensitive field. */
    bool sensitive = false;
    /** The field takes no input method at all. */
    bool withoutInputMethod = false;
    /** Its frontend has not said what it is yet (FieldKinds), so it may be a password field. */
    bool unknown = false;
};

/**
 * The verdict on the focused field: none, or one of our windows (kOwnProgram, kOwnAppId, or
 * own when given), or another program than named means wait; a field of no named program, a
 * sensitive field, one without the input method or one of unknown kind refuses.
 */
FieldVerdict judgeField(bool focused, std::string_view program, FieldKind kind,
                        const std::vector<std::string>& programs, std::string_view own = {});

/**
 * Which fields may not have said what they are. A field whose first focus reaches fcitx5
 * before its frontend has said anything of it (no capability flags at all) was made by that
 * focus, and Qt's frontend then sends only its own flags: it asks the field for its hints (a
 * password field's among them) at the field's next focus, or when the field changes. Until
 * one of those, the field's kind is unknown. Fields are told apart by address only.
 *
 * Qt's frontend also asks the field for its hints before it sends each key, so a field that
 * has typed has said what it is, and its flags at a later focus are its own already.
 */
class FieldKinds {
  public:
    void focusIn(const void* field, std::uint64_t flags);
    void capabilityChanged(const void* field, std::uint64_t oldFlags);
    void keyTyped(const void* field);
    void destroyed(const void* field) {
        m_unknown.erase(field);
        m_typed.erase(field);
    }
    bool isUnknown(const void* field) const { return m_unknown.count(field) != 0; }
    /** Whether the field's flags are its own: it has typed since it was made. */
    bool hasSaid(const void* field) const { return m_typed.count(field) != 0; }

  private:
    std::unordered_set<const void*> m_unknown;
    std::unordered_set<const void*> m_typed;
};

/** Refuses a call that follows the last one let through by less than kMinIntervalUs. */
class RateLimit {
  public:
    /** Whether a call at nowUs (a monotonic clock) may go on; a refused call changes nothing. */
    bool allow(std::uint64_t nowUs);

  private:
    bool m_any = false;
    std::uint64_t m_last = 0;
};

}  // namespace facecommit
