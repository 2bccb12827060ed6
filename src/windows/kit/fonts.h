// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace windows {

/**
 * The font, smaller by quarter points where need be, whose line fits inside a box `height`
 * pixels high with a frame `frame` pixels wide, on a screen of that pixel ratio.
 */
QFont fittingFont(QFont font, int height, int frame, qreal pixelRatio);

/**
 * The font with its outlines fitted to the pixel grid: a thin stroke such as the fallback
 * font's "_" shows in the text colour instead of as a faint line. Advances change with it, so
 * only for boxes whose size does not follow their text.
 */
QFont gridFitted(QFont font);

/** "Terminal" with a fixed-pitch Japanese fallback. */
QFont terminalFont(double pointSize, bool bold = false);
/** "ＭＳ Ｐゴシック" with a proportional Japanese gothic fallback. */
QFont pGothicFont(double pointSize, bool bold = false);
/** "ＭＳ Ｐ明朝" with a proportional Japanese mincho fallback. */
QFont pMinchoFont(double pointSize, bool bold = false, bool italic = false);

}  // namespace windows
