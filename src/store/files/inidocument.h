// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {

/** The largest value, in bytes as a settings file holds it, that is read or written. */
inline constexpr qsizetype kMaxValueBytes = 64 * 1024;

/**
 * One settings file in the INI form the store has always had on disk: "[section]" lines and
 * "key=value" lines, keys escaped with %XX and "\" for "/", values escaped and quoted where
 * needed, UTF-8. Keys are full paths ("kao/0/0"). Every text is written in the form the
 * settings library writes it; a typed value the program does not read is kept as it was.
 */
class IniDocument final {
  public:
    /** What parse() found wrong with the bytes. */
    struct Problems {
        /** A line that is neither a section, a key, a comment nor blank; or bytes that are not
         * UTF-8 text. What could be read is read all the same. */
        bool malformed = false;
        /** One line per value left out (too long, or a type the program does not read). */
        QStringList notes;
    };

    /**
     * Reads the bytes as the settings library reads them. A value over kMaxValueBytes is left
     * out; a typed value ("@Variant(", "@Rect(" ...) is kept but never decoded and reads as
     * missing. Each is noted in `problems`.
     */
    static IniDocument parse(QByteArrayView data, Problems* problems = nullptr);

    /** The text of the key; nullopt when it is missing or holds a typed value. */
    std::optional<QString> text(const QString& key) const;
    /** Sets the key's text; false when it held that text already. */
    bool setText(const QString& key, const QString& text);
    /** Removes every key of the group ("group/..."); false when it held none. */
    bool removeGroup(const QString& group);
    /** Every key, in name order. */
    QStringList keys() const { return m_entries.keys(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    /**
     * The file content: sections in name order, each with its keys in name order, one blank
     * line between sections. A value over kMaxValueBytes is left out and noted.
     */
    QByteArray serialize(QStringList* notes = nullptr) const;

    /** A text in the value form the file holds ("@" doubled, escapes, quotes where needed). */
    static QByteArray escapedValue(const QString& text);

  private:
    struct Entry {
        QByteArray raw;               // as the file holds it
        std::optional<QString> text;  // none: a typed value
    };
    QMap<QString, Entry> m_entries;
};

}  // namespace store
