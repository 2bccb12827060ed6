// SPDX-License-Identifier: MIT
#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>
#include <vector>

namespace desktop {

/** The chord that opens the picker unless the user chose another. */
inline constexpr char kDefaultShortcut[] = "Ctrl+Alt+K";

/** How a request for a desktop-wide shortcut ended. */
enum class ShortcutGrab {
    /** The chord is the program's own on this display (X11). */
    Registered,
    /** The desktop keeps the shortcut in its own settings and says when it is pressed. */
    RegisteredWithDesktop,
    /** Another program holds the chord. */
    Taken,
    /** The desktop or the user did not allow it; not asked again in this run. */
    Refused,
    /** The desktop's portal could not do it (it answered so, or failed the call). */
    Failed,
    /** The desktop did not answer within a few seconds. */
    NoAnswer,
    /** This desktop gives no program a chord of its own this way. */
    Unsupported,
};

/** The answer to a request for a desktop-wide shortcut. */
struct ShortcutAnswer {
    ShortcutGrab grab = ShortcutGrab::Unsupported;
    /** How the desktop names the keys it gave the shortcut ("Ctrl+Alt+K"), which the user
        may have chosen there; empty where it named none. */
    QString trigger;
};

/** The chord from its portable text ("Ctrl+Alt+K"); nothing for an empty or unknown text or
    for more than one chord. */
std::optional<QKeyCombination> parseShortcut(const QString& text);

/** A chord as X11 names it: a keysym and the modifier mask (Shift 1, Control 4, Mod1 8,
    Mod4 64: Xlib's own values). */
struct X11Chord {
    unsigned long keysym = 0;
    unsigned int modifiers = 0;
    bool operator==(const X11Chord&) const = default;
};

/** The X11 form of a chord: letters and digits, F1 to F12, Space; with at least one of Ctrl,
    Alt and Meta, so a plain key is never taken from every program. */
std::optional<X11Chord> x11Chord(QKeyCombination chord);

/** The modifier masks a passive grab must cover too, so the chord works whatever the state of
    Caps Lock (Lock, 2) and Num Lock (Mod2, 16). */
std::vector<unsigned int> lockVariants(unsigned int modifiers);

/** A chord in the text the GlobalShortcuts portal takes ("CTRL+ALT+k"). */
QString portalTrigger(QKeyCombination chord);

/** A chord as GNOME's keybinding settings write it ("<Control><Alt>k"). */
QString gnomeBinding(QKeyCombination chord);

/** The chord as a sway binding names it ("Ctrl+Alt+k"). */
QString swayBinding(QKeyCombination chord);

/** The chord as the help shows it ("Ctrl+Alt+K"). */
QString shortcutText(QKeyCombination chord);

/**
 * A desktop's description of the keys it bound, as the help shows keys where it names them in
 * GNOME's form (GNOME 48: "Press <Control><Alt>k" gives "Ctrl+Alt+K"); any other description
 * as it is.
 */
QString triggerText(const QString& description);

}  // namespace desktop
