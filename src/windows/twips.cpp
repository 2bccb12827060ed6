#include "twips.h"

#include <QStringList>
#include <cmath>

namespace windows {

int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

QRect twipsRect(double left, double top, double width, double height) {
    return QRect(px(left), px(top), px(width), px(height));
}

namespace {
QFont makeFont(const QStringList& families, double pointSize, bool bold, bool italic) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
}  // namespace

QFont terminalFont(double pointSize, bool bold) {
    QFont font = makeFont({QStringLiteral("Terminal"), QStringLiteral("IPAGothic")}, pointSize,
                          bold, false);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont pGothicFont(double pointSize, bool bold) {
    return makeFont({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")}, pointSize,
                    bold, false);
}

QFont pMinchoFont(double pointSize, bool bold, bool italic) {
    return makeFont({QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")}, pointSize, bold,
                    italic);
}

}  // namespace windows
