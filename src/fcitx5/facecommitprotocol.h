// SPDX-License-Identifier: MIT
#pragma once

// What our fcitx5 addon and the program say to each other over fcitx5's own bus connection.
// Plain C++ so that both sides, the addon with no Qt and the program, include the one copy.
namespace facecommit {

/** The name fcitx5's bus connection owns; the addon's object is on that connection. */
inline constexpr char kService[] = "org.fcitx.Fcitx5";
inline constexpr char kPath[] = "/io/github/picoran/FaceCommit";
inline constexpr char kInterface[] = "io.github.picoran.FaceCommit1";
/**
 * Commit(s key, s text, as programs, s own) -> (b committed, s program, s reason)
 * key: the contents of the key file; text: the face, UTF-8; programs: the names the target
 * program may go by (compared without regard to ASCII case), or none for any program but ours;
 * own: the name the caller's own fields go by, never written into (nor is "picoran").
 * The answer names the input context's program; reason is one of the words below.
 */
inline constexpr char kCommit[] = "Commit";
/**
 * Focused(s key, s own) -> (b takes, s program, s reason)
 * Whether the field that has the focus now would take a face (as Commit would judge it, own as
 * there), its program, and the reason word Commit would give. Asked before the picker opens: on
 * Wayland a face the field will not take must go on the clipboard while the picker still has the
 * focus.
 */
inline constexpr char kFocused[] = "Focused";
/** Ping() -> (u version): lets the program see the addon is loaded without committing. */
inline constexpr char kPing[] = "Ping";
inline constexpr unsigned kVersion = 1;

/** The key file, in $XDG_RUNTIME_DIR, written 0600 by the addon when it loads. */
inline constexpr char kKeyFile[] = "picoran-fcitx5.key";

namespace reason {
inline constexpr char kCommitted[] = "committed";
inline constexpr char kNotAllowed[] = "not-allowed";  // the key is missing or wrong
inline constexpr char kTooFast[] = "too-fast";
inline constexpr char kEmpty[] = "empty";
inline constexpr char kTooLong[] = "too-long";
inline constexpr char kNotUtf8[] = "not-utf8";
inline constexpr char kControl[] = "control-character";
inline constexpr char kBusy[] = "busy";  // another call is still waiting for a field
inline constexpr char kPassword[] = "password-field";
inline constexpr char kNoInputMethod[] = "field-without-input-method";
inline constexpr char kUnknownKind[] = "field-kind-unknown";  // its frontend never said
// its frontend names no program (the compositor's input method, XIM): it may be one of ours
inline constexpr char kUnnamed[] = "program-unknown";
inline constexpr char kOwnWindow[] = "own-window";
inline constexpr char kOtherProgram[] = "other-program";
inline constexpr char kNoFocus[] = "no-focus";
}  // namespace reason

}  // namespace facecommit
