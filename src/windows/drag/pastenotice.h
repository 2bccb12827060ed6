// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QFontMetrics;

namespace windows {

/** What the palette tells about a face that did not simply arrive by a drop or a paste. */
enum class PasteNotice {
    /** Nothing to tell: the face alone. */
    Face,
    /** The paste waits for the user's click on the target. */
    Armed,
    /** Refused: the face is on the clipboard, to paste by hand. */
    Hint,
    /** The paste keys could not be delivered; the face may still be pasted by hand. */
    Failed,
    /** The desktop would not let the face onto the clipboard: nothing was pasted. */
    Refused,
    /** Another program set the clipboard before the paste: nothing was pasted. */
    Taken,
};

/**
 * A title for the palette: a face (maybe none) and the words after it, in full and in the
 * shorter form for a title bar the program draws itself, which leaves little room (Qt draws
 * it under GNOME); the whole sentence, if any, for the tooltip.
 */
struct PaletteTitle {
    QString face;
    QString words;
    QString shortWords;
    QString toolTip;
    QString full() const { return face + words; }
};

/** The palette's title and tooltip for the notice. */
PaletteTitle noticeTitle(PasteNotice notice, const QString& face);
/** The whole sentence, for the palette's tooltip; empty for the plain face. */
QString noticeToolTip(PasteNotice notice, const QString& face);

/**
 * The title in room pixels of a title bar drawn in metrics: whole where it fits, else the
 * short words with as much of the face as fits before them, cut with an ellipsis.
 */
QString fitTitle(const PaletteTitle& title, int room, const QFontMetrics& metrics);

/** The palette's title while a paste waits for the user's click. */
inline QString armedTitle(const QString& face) {
    return noticeTitle(PasteNotice::Armed, face).full();
}
/** The palette's title after a refused drop: the face, and how to paste it by hand. */
inline QString pasteHintTitle(const QString& face) {
    return noticeTitle(PasteNotice::Hint, face).full();
}
/** The palette's title after paste keys that could not be delivered. */
inline QString pasteFailedTitle(const QString& face) {
    return noticeTitle(PasteNotice::Failed, face).full();
}

}  // namespace windows
