// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "kao/controlchar.h"

namespace kao {

/** Number of part columns in a face: ornament, cheek, eye, mouth, eye, mark, cheek, ornament. */
inline constexpr int kColumns = 8;
/** Number of favourite faces behind the face buttons. */
inline constexpr int kSlots = 16;
/** Number of list entries that are stored and edited per column. */
inline constexpr int kStoredEntries = 16;

/** One face: eight part texts, indexed by column. */
using Kao = std::array<QString, kColumns>;

/** The eight texts of a face concatenated without spaces (button and preview captions). */
QString concat(const Kao& kao);

/** Composed face: one space, the eight texts, one space. */
QString compose(const Kao& kao);

/** Whether the text holds a character that never belongs in a face (isControlChar). */
bool holdsControlChars(QStringView text);

/**
 * The ordered candidate list of one column. Never sorted; duplicates and empty texts allowed.
 * Reading past the end yields an empty text; writing at the length appends.
 */
class BuhinList final {
  public:
    BuhinList() = default;
    explicit BuhinList(QStringList entries) : m_entries(std::move(entries)) {}

    int size() const { return int(m_entries.size()); }
    /** Entry at pos, or an empty text when pos is outside the list. */
    QString at(int pos) const;
    /** Replaces the entry at pos, or appends when pos equals the length. Other positions are
     * ignored. */
    void set(int pos, const QString& text);
    /** Inserts before pos (clamped to 0..size), shifting later entries down. */
    void insert(int pos, const QString& text);
    /** Removes the entry at pos, shifting later entries up; out-of-range positions are ignored. */
    void removeAt(int pos);
    /** Removes every entry exactly equal to text. */
    void removeAll(const QString& text);
    const QStringList& entries() const { return m_entries; }

    bool operator==(const BuhinList&) const = default;

  private:
    QStringList m_entries;
};

}  // namespace kao

namespace kao {
/** The program's name and version: window and message box titles, face file version line. */
QString appTitle();
}  // namespace kao
