// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <initializer_list>
#include <memory>

#include "kao/kao.h"

class QSettings;

namespace kao {
class FaceEditor;
class KaoSlots;
}  // namespace kao

namespace store {

/** The two areas of the store: this program's own and the one shared with sibling programs. */
enum class Area { Picoran, Common };

/**
 * The per-user settings store: area -> section -> key -> text. Each area is a QSettings
 * (native format, user scope, the area as organization); a missing key yields the default.
 */
class SettingsStore final {
  public:
    /** Opens both areas. Set XDG_CONFIG_HOME before the first store is made to move them. */
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /** The stored text, or def when the key is missing. */
    QString read(Area area, const QString& section, const QString& key, const QString& def) const;
    /** Stores the text as it is. */
    void write(Area area, const QString& section, const QString& key, const QString& text);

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
     * Flushes both areas; false with the failing file's path when a write failed. A file
     * that a file-size limit cut short is put back as it was before.
     */
    bool sync(QString* failedFile = nullptr);

    /** Path of the file (or registry key) that holds the area. */
    QString fileName(Area area) const;

  private:
    QSettings& settings(Area area) const;

    std::unique_ptr<QSettings> m_picoran;
    std::unique_ptr<QSettings> m_common;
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

}  // namespace store
