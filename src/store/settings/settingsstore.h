// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>

#include "kao/kao.h"

namespace kao {
class FaceEditor;
class KaoSlots;
class FaceHistory;
}  // namespace kao

namespace store {

/** The two areas of the store: this program's own and the one shared with sibling programs. */
enum class Area { Picoran, Common };

/**
 * The folder that holds the settings files: $XDG_CONFIG_HOME when it is an absolute path,
 * else ".config" in the home folder ($HOME, or the user's entry in the password database
 * when HOME is unset or empty). Empty when there is no home folder at all.
 */
QString settingsFolder();

/**
 * The per-user settings store: area -> section -> key -> text, a missing key yielding the
 * default. Each area is one file, "BKHpicoran.conf" and "BKHcommon.conf", in the INI form the
 * settings library writes on Linux; both are read when the store is made and written by sync().
 * A write replaces a file whole or not at all (replaceFileDurably), so a full disk or a
 * file-size limit never cuts one.
 */
class SettingsStore final {
  public:
    /** A file that could not be read when the store was made, and the name it was kept under. */
    struct KeptAside {
        QString file;
        QString keptAs;  // empty when it could not be renamed; then it is never written over
    };

    /** ReadOnly: a file that cannot be read is left where it is, and nothing is ever written. */
    enum class Access { ReadWrite, ReadOnly };

    /** Reads both areas from settingsFolder(). */
    explicit SettingsStore(Access access = Access::ReadWrite);
    /** Reads both areas from the folder. */
    explicit SettingsStore(const QString& folder, Access access = Access::ReadWrite);
    /** Writes what changed since the last sync(), as sync() does; failures are not reported. */
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /** The stored text, or def when the key is missing. */
    QString read(Area area, const QString& section, const QString& key, const QString& def) const;
    /** Stores the text as it is. */
    void write(Area area, const QString& section, const QString& key, const QString& text);
    /** Removes a section with every key in it. */
    void removeSection(Area area, const QString& section);

    /** "True"/"False" in any case; a number is true when not zero; anything else gives def. */
    bool readBool(Area area, const QString& section, const QString& key, bool def) const;
    /** Stores "True" or "False". */
    void writeBool(Area area, const QString& section, const QString& key, bool on);

    /** Integer; a text that does not convert, or a value outside `allowed` (when given), gives def.
     */
    int readInt(Area area, const QString& section, const QString& key, int def,
                std::initializer_list<int> allowed = {}) const;
    /** Stores the decimal text. */
    void writeInt(Area area, const QString& section, const QString& key, int value);

    /** Window position in twips (single precision); def is computed by the caller when read. */
    double readTwips(Area area, const QString& section, const QString& key, double def) const;
    /** A position in twips as it reads back once stored (single precision, its text form). */
    static double twipsAsStored(double twips);
    /** Stores the decimal text of the single-precision number. */
    void writeTwips(Area area, const QString& section, const QString& key, double twips);

    /**
     * First-run date: invalid when missing or "0" (a first run). A text that is not a date
     * still means an earlier run and reads as the current date and time.
     */
    QDateTime readDate(Area area, const QString& section, const QString& key) const;
    /** Stores the date and time as ISO 8601 text. */
    void writeDate(Area area, const QString& section, const QString& key, const QDateTime& when);

    /**
     * Writes each area that changed; false with the failing file's path when a write failed.
     * A failed file stays exactly as it was, and its area is written again by the next sync().
     */
    bool sync(QString* failedFile = nullptr);
    /** Why the last sync() that failed did, as a sentence for the user. */
    QString syncError() const { return m_syncError; }

    /** Path of the file that holds the area. */
    QString fileName(Area area) const;
    /** The folder of both files; empty when there is no home folder (nothing is written). */
    QString folder() const { return m_folder; }

    /**
     * Files that existed but could not be read, or held something other than settings, when
     * the store was made. Each was renamed aside (the name with the date and time appended)
     * before anything was written, and what could be read from it is kept in the store.
     */
    QList<KeptAside> keptAside() const { return m_keptAside; }

    /**
     * Empty when the settings can be written (the folder exists or was made, and may be
     * written); else why not, as a sentence for the user.
     */
    QString checkWritable() const;

    /** True when any face slot or part list entry is stored (then it is no first run). */
    bool holdsFaces() const;

  private:
    struct AreaFile;
    AreaFile& file(Area area) const;
    void load(AreaFile& area);
    void keepAside(AreaFile& area);

    QString m_folder;
    Access m_access = Access::ReadWrite;
    std::unique_ptr<AreaFile> m_picoran;
    std::unique_ptr<AreaFile> m_common;
    QList<KeptAside> m_keptAside;
    QString m_syncError;
};

/**
 * Fills every column's list with its 16 stored entries ("cbobuhin" c/e, empty when missing).
 * Part texts and faces read from the store never hold control characters (withoutControlChars).
 */
void loadBuhinLists(const SettingsStore& store, kao::FaceEditor& editor);
/** Stores entries 0 to 15 of every column; empty texts past a list's end, nothing past 15. */
void saveBuhinLists(SettingsStore& store, const kao::FaceEditor& editor);
/** Sets the 16 slots from "kao" k/c; only setSlot(), the start-up refreshes the buttons. */
void loadKaoSlots(const SettingsStore& store, kao::KaoSlots& kaoSlots);
/** Stores the 16 slots as "kao" k/c. */
void saveKaoSlots(SettingsStore& store, const kao::KaoSlots& kaoSlots);
/** Sets the editor's last face from "lastkao" "0" to "7" (FaceEditor::setLastKao). */
void loadLastKao(const SettingsStore& store, kao::FaceEditor& editor);
/** Stores the face as "lastkao" "0" to "7". */
void saveLastKao(SettingsStore& store, const kao::Kao& kao);
/** Sets the history from "history" "0" (the newest) to "31". */
void loadFaceHistory(const SettingsStore& store, kao::FaceHistory& history);
/** Stores the history as "history" "0" to "31", empty texts past its end. */
void saveFaceHistory(SettingsStore& store, const kao::FaceHistory& history);

}  // namespace store
