// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "desktop/shortcut/shortcut.h"

class QProcess;

namespace desktop {

/** The settings GNOME reads its list of custom keybindings from. */
inline constexpr char kMediaKeysSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
/** The relocatable settings of one custom keybinding. */
inline constexpr char kCustomKeybindingSchema[] =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
/** Where ours lives: a name of its own, so it never takes another program's customN. */
inline constexpr char kPickerKeybindingPath[] =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/picoran/";

/** What one custom keybinding holds. */
struct GnomeKeybindingEntry {
    /** Shown in GNOME's keyboard settings. */
    QString name;
    /** Run by GNOME's settings daemon, split as a shell would (no shell runs it). */
    QString command;
    /** The chord as GNOME writes it ("<Control><Alt>k"). */
    QString binding;
};

/** Another custom keybinding that already uses the keys asked for. */
struct GnomeKeybindingClash {
    /** Its settings path in GNOME's list. */
    QString path;
    QString name;
    QString command;
    /** The keys as it holds them. */
    QString binding;
};

/** Why the keybinding was not written (the windows word it). */
enum class GnomeKeybindingFailure {
    NoFailure,
    /** A write was under way already. */
    Busy,
    /** There is no gsettings command. */
    NoCommand,
    /** gsettings gave no answer within GnomeKeybinding::kStepLimitMs. */
    NoAnswer,
    /** GNOME's keybinding settings (kMediaKeysSchema) are not installed. */
    NoSettings,
    /** GNOME's list of custom keybindings could not be read exactly. */
    ListUnreadable,
    /** The keys of another keybinding (its path in subject) could not be read. */
    OtherUnreadable,
    /** A key of ours (its name in subject) could not be written. */
    KeyNotWritten,
    /** Ours could not be appended to GNOME's list. */
    NotAdded,
};

/** What GnomeKeybinding::probe() found missing. */
enum class GnomeKeybindingMissing { NoCommand, NoSettings };

/** How writing the keybinding ended. */
struct GnomeKeybindingResult {
    bool written = false;
    /** Ours was not in GNOME's list before and was appended. */
    bool added = false;
    /** The settings path written ("schema:path"). */
    QString settingsPath;
    /** Why it was not written; NoFailure when written or on a clash. */
    GnomeKeybindingFailure failure = GnomeKeybindingFailure::NoFailure;
    /** What the failure is about: another keybinding's path, or the key of ours. */
    QString subject;
    /** The failed step had no answer in time. */
    bool timedOut = false;
    /** The first line gsettings wrote about the failure, if any. */
    QString detail;
    /** Not written because this keybinding uses the keys already. */
    std::optional<GnomeKeybindingClash> clash;
};

/**
 * GNOME's custom keybinding for the picker, written through the gsettings command so the
 * program needs no GLib of its own. Each step runs asynchronously and is bounded; the list of
 * other keybindings is read again right before ours is appended and is never written when it
 * cannot be read exactly.
 */
class GnomeKeybinding final : public QObject {
    Q_OBJECT
  public:
    explicit GnomeKeybinding(QObject* parent = nullptr);
    ~GnomeKeybinding() override;

    /** The longest wait for one gsettings step. */
    static constexpr int kStepLimitMs = 5000;

    /**
     * Whether GNOME's keybinding settings are there to write: answers with nothing when they
     * are, else with what is missing. Called from the event loop, never before this returns.
     */
    void probe(std::function<void(std::optional<GnomeKeybindingMissing> missing)> done);
    /**
     * Writes entry at kPickerKeybindingPath and appends that path to GNOME's list unless it
     * is there already; done is called once. The other custom keybindings are read first:
     * when one uses entry's keys nothing is written and the result names it (an entry
     * without keys never clashes). A write asked for while one runs fails at once.
     */
    void write(const GnomeKeybindingEntry& entry,
               std::function<void(const GnomeKeybindingResult&)> done);
    /** A write is under way. */
    bool busy() const { return m_busy; }

  private:
    struct Ran {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool ok() const { return started && !timedOut && exitCode == 0; }
    };
    void run(const QStringList& arguments, std::function<void(const Ran&)> then);
    void readList(std::function<void(const QStringList&)> then);
    void findClash(QStringList paths, std::function<void()> none);
    void setKeys(QStringList keys, std::function<void()> then);
    void fail(GnomeKeybindingFailure failure);
    void fail(GnomeKeybindingFailure failure, const QString& subject, const Ran& ran);
    void finish(GnomeKeybindingResult result);

    bool m_busy = false;
    GnomeKeybindingEntry m_entry;
    std::function<void(const GnomeKeybindingResult&)> m_done;
};

/**
 * Asks whether the picker's menu should offer to write GNOME's keybinding and answers
 * through done from the event loop; nothing is answered once context is gone.
 */
using KeybindingOffer = std::function<void(QObject* context, std::function<void(bool)> done)>;

/** The real question: a GNOME session (see isGnomeDesktop) whose desktop portal has no
    GlobalShortcuts, as before GNOME 48. */
KeybindingOffer gnomeKeybindingOffer();

/** Whether the picker's menu offers GNOME's keybinding: on GNOME (currentDesktop as
    XDG_CURRENT_DESKTOP) where the request for the chord gave none. */
bool offersGnomeKeybinding(const QByteArray& currentDesktop, ShortcutGrab grab);

/** Whether XDG_CURRENT_DESKTOP (a colon-separated list) names GNOME: "GNOME",
    "ubuntu:GNOME", "GNOME-Classic:GNOME". */
bool isGnomeDesktop(const QByteArray& currentDesktop);

/** The strings of a GVariant array of strings as gsettings prints it ("['a', \"b'c\"]",
    "@as []"); nothing for any other text. */
std::optional<QStringList> parseStringArray(const QString& text);

/**
 * Whether two chords in GNOME's accelerator form are the same keys: modifiers in any order
 * and by any of their names (<Primary>, <Control>, <Ctrl>), the key in either case. Empty
 * chords (no keys) are never the same as anything.
 */
bool sameGnomeChord(const QString& a, const QString& b);

/** A string in GVariant's text form, quoted for gsettings. */
QString variantString(const QString& text);

/** An array of strings in GVariant's text form. */
QString variantStringArray(const QStringList& texts);

/**
 * The command GNOME runs to open the picker. The plain "picoran --pick" when `picoran` on
 * PATH (onPath, empty when not found) is the running program (executable, both canonical)
 * installed outside the home folder; else the program's own path, quoted for the shell.
 */
QString pickCommand(const QString& executable, const QString& onPath, const QString& home);

}  // namespace desktop
