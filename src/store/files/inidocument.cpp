// SPDX-License-Identifier: MIT
#include "store/files/inidocument.h"

#include <QStringDecoder>
#include <algorithm>

namespace store {

namespace {

// Reads and writes settings files byte for byte in the INI dialect of the settings library.
// Parsing cuts the data into logical lines with nextLine(), tracks the current section, and stores
// each value under its full key through unescapedKey() and decodeValue(). An entry holds both the
// decoded text and the raw bytes that serialize() writes out, so the escaping functions must stay
// the inverse of the unescaping ones. Typed values have raw bytes but no text.
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || isLineEnd(c);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char16_t c) {
    return c < 0x80 && hexValue(char(c)) >= 0;
}

// One logical line, as the settings library splits a file: a quoted part may span line
// ends, a backslash escapes the next character (a line end too), ";" starts a comment at the
// beginning of a line and ends the line anywhere else outside quotes.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;  // the first "=" outside quotes, from the line's start
};

// Finds the next logical line from pos and leaves pos on the line end or ";" that stopped it. For
// "a=1;note" the line is "a=1"; the next call starts at the ";", sees it as a comment at the start
// of a line and skips it. False means the end of the data, since blanks and comments are passed
// over and cannot give an empty line.
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line) {
    const qsizetype size = data.size();
    qsizetype start = pos;
    while (start < size && isBlank(data[start])) ++start;
    qsizetype i = start;
    qsizetype equals = -1;
    bool quoted = false;
    while (i < size) {
        const char c = data[i];
        if (c == '=') {
            // Only the first "=" divides key and value: "k=a=b" splits after "k".
            if (!quoted && equals < 0) equals = i;
        } else if (isLineEnd(c)) {
            if (!quoted) break;
        } else if (c == '\\') {
            if (i + 1 < size) {
                const char next = data[++i];
                if (i + 1 < size) {
                    const char after = data[i + 1];
                    // An escaped CR LF or LF CR is one line end; taking only its first character
                    // would let the second one end the line.
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == start) {
                while (i < size && !isLineEnd(data[i])) ++i;
                while (i < size && isBlank(data[i])) ++i;
                // The line now begins after the comment, and the scan goes on in the same call.
                start = i;
                continue;
            }
            if (!quoted) break;
        }
        ++i;
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    // Made relative last, because start may have moved past comments.
    line.equals = equals < 0 ? -1 : equals - start;
    return line.length > 0;
}

// Resolves a key's escapes: "\" gives "/", "%41" gives "A" and "%U3042" gives U+3042. A "%"
// without valid digits after it stands for itself and the scan resumes at the next character.
QString unescapedKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    QString out;
    out.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == decoded.size()) {
            out += c;
            ++i;
            continue;
        }
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const int digits = wide ? 4 : 2;
        bool ok = false;
        // The length check keeps a cut-off escape literal: in "a%4" mid() would return just "4",
        // which parses as a number.
        const ushort code =
            first + digits <= decoded.size() ? decoded.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// The inverse of unescapedKey(), one UTF-16 unit at a time: "0/1" becomes "0\1", U+00E9 becomes
// "%E9" and U+3042 becomes "%U3042". A character outside the BMP takes two %U escapes, one per
// surrogate.
void appendEscapedKey(const QString& key, QByteArray& out) {
    static const char hex[] = "0123456789ABCDEF";
    // A backslash at the end would escape the "=" after it: trailing slashes go as %2F.
    qsizetype plainEnd = key.size();
    while (plainEnd > 0 && key[plainEnd - 1] == u'/') --plainEnd;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c == u'/' && i < plainEnd) {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        }
    }
}

// Drops spaces and tabs from the end but leaves the first `limit` characters alone, since blanks
// there came from escapes or quotes and belong to the value.
void chopTrailingBlanks(QString& text, qsizetype limit) {
    qsizetype n = text.size();
    while (n > limit && (text[n - 1] == u' ' || text[n - 1] == u'\t')) --n;
    text.truncate(n);
}

// A value as the settings library reads it: escapes resolved, quotes removed, and split at
// commas outside quotes into a list (`list` set) when there is one.
QString unescapedValue(QByteArrayView raw, QStringList* list, bool* isList) {
    *isList = false;
    QString current;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype size = raw.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool currentQuoted = false;
    auto skipBlanks = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    };
    skipBlanks();
    // The length of the part of `current` that trimming may not touch. Each escape and each
    // closing quote raises it, so in a value of "a\t" and two spaces the tab stays and the spaces
    // go.
    qsizetype chopLimit = 0;
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            // A backslash with nothing after it is dropped.
            if (++i >= size) break;
            const char e = raw[i++];
            static const char codes[] = "abfnrtv\"?'\\";
            static const char values[] = "\a\b\f\n\r\t\v\"?'\\";
            // strchr() also matches the terminating zero of `codes`, so a NUL byte has to be ruled
            // out by testing e. The two tables run in parallel, the position in one being the
            // index into the other.
            if (const char* hit = std::strchr(codes, e); hit && e) {
                current += QLatin1Char(values[hit - codes]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const int base = e == 'x' ? 16 : 8;
                // For an octal escape e is already the first digit and seeds the code: "\101" goes
                // 1, 8, 65 and gives "A".
                char16_t code = e == 'x' ? 0 : char16_t(e - '0');
                // "\x" without a hex digit adds nothing, and what follows is read as ordinary
                // text.
                if (e == 'x' && (i >= size || hexValue(raw[i]) < 0)) {
                    chopLimit = current.size();
                    continue;
                }
                while (i < size) {
                    const int digit = hexValue(raw[i]);
                    if (digit < 0 || digit >= base) break;
                    // Digits are taken for as long as they last and only the low 16 bits are kept:
                    // "\x12345" gives U+2345.
                    code = char16_t(code * base + digit);
                    ++i;
                }
                current += QChar(code);
            } else if (isLineEnd(e)) {
                // An escaped line end joins two lines and adds no character; the second half of a
                // CR LF pair goes with it.
                if (i < size && isLineEnd(raw[i]) && raw[i] != e) ++i;
            }
            chopLimit = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks after a closing quote are not part of the value, so a quoted a, a space
                // and a bare b read as "ab".
                skipBlanks();
                chopLimit = current.size();
            }
            continue;
        }
        if (c == ',' && !inQuotes) {
            // An item with a quoted part is not trimmed, even where its end lies outside the
            // quotes.
            if (!currentQuoted) chopTrailingBlanks(current, chopLimit);
            *isList = true;
            list->append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
            continue;
        }
        // The first byte is taken untested because it may be a comma inside quotes. Runs break
        // only at ASCII characters, so no UTF-8 sequence is split between two calls of the
        // decoder.
        qsizetype j = i + 1;
        while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
        current += utf8(raw.sliced(i, j - i));
        i = j;
    }
    if (!currentQuoted) chopTrailingBlanks(current, chopLimit);
    // The text after the last comma is an item even when empty: "a," gives "a" and "".
    if (*isList) list->append(current);
    return current;
}

bool startsWith(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix));
}

// A stored text as the settings library turns it into a value: nullopt for the typed forms,
// which this program never writes and never decodes.
std::optional<QString> textOf(const QString& text) {
    if (!text.startsWith(u'@')) return text;
    if (text.endsWith(u')')) {
        // 11 and 8 are the lengths of the two prefixes, and chopped(1) takes off the closing
        // bracket: "@ByteArray(ab)" gives "ab".
        if (startsWith(text, "@ByteArray(")) return text.sliced(11).chopped(1);
        if (startsWith(text, "@String(")) return text.sliced(8).chopped(1);
        for (const char* typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (startsWith(text, typed)) return std::nullopt;
        if (text == QLatin1String("@Invalid()")) return std::nullopt;
    }
    // Undoes the doubling done by escapedValue(): "@@x" is the text "@x". Any other "@" text is
    // taken as it stands.
    if (startsWith(text, "@@")) return text.sliced(1);
    return text;
}

// Gives the text of a raw value, or nullopt for a typed one. Blanks around an unquoted comma are
// lost: "a, b" reads as "a,b".
std::optional<QString> decodeValue(QByteArrayView raw) {
    QStringList list;
    bool isList = false;
    const QString single = unescapedValue(raw, &list, &isList);
    if (!isList) return textOf(single);
    // A list reads as its items joined by commas, as a hand-edited value with an unquoted
    // comma always has.
    for (QString& item : list) {
        // A single "@" at the start of any item makes the whole value count as typed; a doubled
        // one loses its first.
        if (item.startsWith(u'@') && !item.startsWith(QLatin1String("@@"))) return std::nullopt;
        if (item.startsWith(u'@')) item.remove(0, 1);
    }
    return list.join(u',');
}

// Whether the value, written on a line of its own, ends with that line: not with an open
// quote or a backslash that would take the next line along.
bool standsAlone(QByteArrayView raw) {
    // The extra section line is bait: an open quote or a trailing backslash in raw would pull it
    // into the first line, which would then be longer than "k=" plus the value.
    const QByteArray line = "k=" + raw.toByteArray() + "\n[s]\n";
    qsizetype pos = 0;
    Line found;
    return nextLine(line, pos, found) && found.start == 0 && found.length == raw.size() + 2;
}

bool isUtf8Text(QByteArrayView data) {
    // NUL is valid UTF-8, so the decoder would let it pass.
    if (data.contains('\0')) return false;
    // In pieces: a whole file as UTF-16 would take twice its size again.
    constexpr qsizetype kPiece = 64 * 1024;
    // One decoder serves all pieces, as it carries a sequence cut at a 64 KiB boundary over to the
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < data.size() && !utf8.hasError(); at += kPiece) {
        const QString piece = utf8(data.sliced(at, std::min(kPiece, data.size() - at)));
        Q_UNUSED(piece);
    }
    return !utf8.hasError();
}

}  // namespace

IniDocument IniDocument::parse(QByteArrayView data, Problems* problems) {
    Problems local;
    Problems& found = problems ? *problems : local;
    // Left in place, the mark would become part of the first line, and a section line there would
    // no longer start with "[".
    if (data.startsWith("\xef\xbb\xbf")) data = data.sliced(3);
    if (!isUtf8Text(data)) found.malformed = true;

    IniDocument doc;
    QString section;
    qsizetype pos = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            qsizetype close = text.indexOf(']');
            if (close < 0) {
                found.malformed = true;
                // Without a "]" the rest of the line is the name: "[ab" opens section "ab".
                close = text.size();
            }
            const QByteArrayView name = text.sliced(1, close - 1).trimmed();
            // Keys under [General], in any letter case, have no section prefix.
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                // "[%General]" is how serialize() writes a real section of that name.
                // unescapedKey() would keep the "%", since "Ge" is not a hex number, so it is cut
                // off here.
                section = name.compare("%general", Qt::CaseInsensitive) == 0
                              ? QString::fromLatin1(name.sliced(1))
                              : unescapedKey(name);
                section += u'/';
            }
            continue;
        }
        if (line.equals < 0) {
            found.malformed = true;
            continue;
        }
        const QString key = section + unescapedKey(text.first(line.equals).trimmed());
        const QByteArrayView raw = text.sliced(line.equals + 1);
        if (raw.size() > kMaxValueBytes) {
            found.notes << QStringLiteral("%1: a value of %2 bytes is too long and left out")
                               .arg(key)
                               .arg(raw.size());
            // An earlier value under the same key stays in place.
            continue;
        }
        Entry entry{QByteArray(), decodeValue(raw)};
        if (entry.text) {
            // Written back in the form the store writes, so that what a hand edit or another
            // program left (bytes that are not UTF-8, a dangling backslash) reads back the same.
            entry.raw = escapedValue(*entry.text);
        } else {
            found.notes << QStringLiteral(
                               "%1: a value of a type this program does not read is "
                               "ignored")
                               .arg(key);
            // Kept as it is for whoever wrote it, unless it would run into the next line or
            // make the file one that is not text.
            if (!standsAlone(raw) || !isUtf8Text(raw)) continue;
            entry.raw = raw.toByteArray();
        }
        // When a key occurs twice the later line replaces the earlier one.
        doc.m_entries.insert(key, entry);
    }
    return doc;
}

std::optional<QString> IniDocument::text(const QString& key) const {
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? std::nullopt : it->text;
}

bool IniDocument::setText(const QString& key, const QString& text) {
    const auto it = m_entries.find(key);
    // A typed value has no text and so equals none: setting the key replaces it and returns true.
    if (it != m_entries.end() && it->text == text) return false;
    m_entries.insert(key, Entry{escapedValue(text), text});
    return true;
}

bool IniDocument::removeGroup(const QString& group) {
    // The slash confines the match to the group: "kao" takes "kao/0/0" but not "kaomoji/1" or a
    // key that is just "kao".
    const QString prefix = group + QLatin1Char('/');
    bool removed = false;
    // The map is sorted, so keys with the prefix are adjacent and the loop can stop at the first
    // one without it.
    for (auto it = m_entries.lowerBound(prefix);
         it != m_entries.end() && it.key().startsWith(prefix);) {
        it = m_entries.erase(it);
        removed = true;
    }
    return removed;
}

QByteArray IniDocument::escapedValue(const QString& plain) {
    // Markers go on before escaping, in the forms textOf() takes off again: "@x" becomes "@@x",
    // and a text holding a NUL is wrapped in "@String(...)".
    QString text = plain;
    if (text.contains(QChar(u'\0')))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');

    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    bool quote = false;
    bool escapeHexDigit = false;  // after \x or \0 a hex digit would join the escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Outside quotes a ";" would end the line in nextLine(), and a "," would split the value
        // into a list.
        if (c == u';' || c == u',' || c == u'=') quote = true;
        if (escapeHexDigit && isHexDigit(c)) {
            // The flag stays set, because this escape too would swallow a hex digit after it.
            // U+0001 followed by "bg" is written "\x1\x62g"; a plain "b" would read back as
            // U+001B.
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
            case u'\0':
                out += "\\0";
                escapeHexDigit = true;
                break;
            case u'\a':
                out += "\\a";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\v':
                out += "\\v";
                break;
            case u'"':
            case u'\\':
                out += '\\';
                out += char(c);
                break;
            default:
                if (c <= 0x1F) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeHexDigit = true;
                } else if (c < 0x80) {
                    out += char(c);
                } else {
                    // A surrogate pair goes to UTF-8 as one character.
                    const qsizetype n = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                                                text[i + 1].isLowSurrogate()
                                            ? 2
                                            : 1;
                    out += QStringView(text).sliced(i, n).toUtf8();
                    // The loop adds one itself, so only the low surrogate is skipped here.
                    i += n - 1;
                }
        }
    }
    // unescapedValue() drops blanks at either end of an unquoted value. Testing for spaces is
    // enough, as a tab has already become "\t".
    if (quote || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

QByteArray IniDocument::serialize(QStringList* notes) const {
    // Section -> key -> value, both in name order.
    QMap<QString, QMap<QString, const QByteArray*>> sections;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->raw.size() > kMaxValueBytes) {
            if (notes)
                *notes << QStringLiteral("%1: a value of %2 bytes is too long and not stored")
                              .arg(it.key())
                              .arg(it->raw.size());
            continue;
        }
        // A key without a section name before its first "/" stays whole in [General].
        const qsizetype slash = it.key().indexOf(u'/');
        // "kao/0/0" goes under section "kao" as the key "0/0". The test covers both no slash (-1)
        // and a leading one (0).
        const QString section = slash <= 0 ? QString() : it.key().first(slash);
        const QString key = slash <= 0 ? it.key() : it.key().sliced(slash + 1);
        // The pointers lead into m_entries, which must not change until the output is built. A
        // section comes into being only with a key, so no empty sections are written.
        sections[section].insert(key, &it->raw);
    }
    QByteArray out;
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
        // The empty section name sorts first, so [General] leads the file when it is there.
        if (s != sections.cbegin()) out += '\n';
        QByteArray name;
        appendEscapedKey(s.key(), name);
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + ']';  // "[General]" is the section of keys without one
        else
            out += '[' + name + ']';
        out += '\n';
        for (auto k = s->cbegin(); k != s->cend(); ++k) {
            appendEscapedKey(k.key(), out);
            out += '=';
            // Copied without escaping: raw is either the result of escapedValue() or a typed value
            // that parse() found to end with its own line.
            out += *k.value();
            out += '\n';
        }
    }
    return out;
}

}  // namespace store
