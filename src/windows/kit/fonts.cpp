// SPDX-License-Identifier: MIT
#include "windows/kit/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <cmath>

namespace windows {

namespace {
// The Windows families come first when installed; a family that is missing is left out,
// since looking for it again through fontconfig's fallbacks for every control is slow.
// Asking the font database is slow too (it walks the aliases of a missing family), so each
// family is asked once; fonts installed while the program runs count from the next start.
QStringList available(const QString& wanted, const QString& fallback) {
    static QHash<QString, bool> installed;
    auto known = installed.constFind(wanted);
    if (known == installed.constEnd())
        known = installed.insert(wanted, QFontDatabase::hasFamily(wanted));
    if (*known) return {wanted, fallback};
    return {fallback};
}

QFont makeFont(const QStringList& families, double pointSize, bool bold, bool italic) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
}  // namespace

QFont fittingFont(QFont font, int height, int frame, qreal pixelRatio) {
    // Device pixels: the frame's lines are drawn whole, and the line must fit what is left.
    const double room = height * pixelRatio - 2 * std::ceil(frame * pixelRatio);
    constexpr double kStep = 0.25, kSmallest = 6;
    while (font.pointSizeF() > kSmallest &&
           std::ceil(QFontMetricsF(font).height() * pixelRatio) > room)
        font.setPointSizeF(font.pointSizeF() - kStep);
    return font;
}

QFont gridFitted(QFont font) {
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont terminalFont(double pointSize, bool bold) {
    QFont font = makeFont(available(QStringLiteral("Terminal"), QStringLiteral("IPAGothic")),
                          pointSize, bold, false);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont pGothicFont(double pointSize, bool bold) {
    return makeFont(available(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")),
                    pointSize, bold, false);
}

QFont pMinchoFont(double pointSize, bool bold, bool italic) {
    return makeFont(available(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")),
                    pointSize, bold, italic);
}

}  // namespace windows
