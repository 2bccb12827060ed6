// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace windows {

/** What the palette tells about a face that did not simply arrive by a drop or a paste. */
enum class PasteNotice {
    /** The paste waits for the user's click on the target. */
    Armed,
    /** Refused: the face is on the clipboard, to paste by hand. */
    Hint,
    /** The paste keys could not be delivered; the face may still be pasted by hand. */
    Failed,
    /** Written straight into the field by the input method; the clipboard is untouched. */
    InputMethod,
};

/** The palette's title for the notice: short, so the default palette's title bar shows it. */
QString noticeTitle(PasteNotice notice, const QString& face);
/** The whole sentence, for the palette's tooltip; program: where the input method wrote it. */
QString noticeToolTip(PasteNotice notice, const QString& face, const QString& program = {});

/** The palette's title while a paste waits for the user's click. */
inline QString armedTitle(const QString& face) {
    return noticeTitle(PasteNotice::Armed, face);
}
/** The palette's title after a refused drop: the face, and how to paste it by hand. */
inline QString pasteHintTitle(const QString& face) {
    return noticeTitle(PasteNotice::Hint, face);
}
/** The palette's title after paste keys that could not be delivered. */
inline QString pasteFailedTitle(const QString& face) {
    return noticeTitle(PasteNotice::Failed, face);
}

}  // namespace windows
