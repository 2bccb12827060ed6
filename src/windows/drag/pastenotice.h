// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "desktop/facedelivery.h"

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
    /** Written straight into the field by the input method; the clipboard is untouched. */
    InputMethod,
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

/**
 * What the palette tells after a delivery ended so: nothing where the face simply arrived by
 * a drop or found no window to go to, and for the outcomes of a paste into a window found by
 * its title, which the palette words itself.
 */
std::optional<PasteNotice> noticeFor(desktop::DeliveryOutcome outcome);

/** The palette's title and tooltip for the notice; program: where the input method wrote it. */
PaletteTitle noticeTitle(PasteNotice notice, const QString& face, const QString& program = {});
/** The whole sentence, for the palette's tooltip; empty for the plain face. */
QString noticeToolTip(PasteNotice notice, const QString& face, const QString& program = {});

/**
 * The title in room pixels of a title bar drawn in metrics: whole where it fits, else the
 * short words after the face if both fit, else the short words alone; a face alone is cut
 * with an ellipsis.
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
