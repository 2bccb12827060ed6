// SPDX-License-Identifier: MIT
#include "kao/kao.h"

#include <algorithm>

#include "picoran/version.h"

namespace kao {

QString concat(const Kao& kao) {
    QString out;
    for (const QString& part : kao) out += part;
    return out;
}

QString compose(const Kao& kao) {
    return QLatin1Char(' ') + concat(kao) + QLatin1Char(' ');
}

bool holdsControlChars(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return isControlChar(c.unicode()); });
}

QString BuhinList::at(int pos) const {
    return pos >= 0 && pos < size() ? m_entries.at(pos) : QString();
}

void BuhinList::set(int pos, const QString& text) {
    if (pos >= 0 && pos < size())
        m_entries[pos] = text;
    else if (pos == size())
        m_entries.append(text);
}

void BuhinList::insert(int pos, const QString& text) {
    m_entries.insert(qBound(0, pos, size()), text);
}

void BuhinList::removeAt(int pos) {
    if (pos >= 0 && pos < size()) m_entries.removeAt(pos);
}

void BuhinList::removeAll(const QString& text) {
    m_entries.removeAll(text);
}

}  // namespace kao

namespace kao {
QString appTitle() {
    return QStringLiteral("ピコラン顔文字 " PICORAN_VERSION);
}
}  // namespace kao
