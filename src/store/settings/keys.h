// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Every area, section and key of the settings store. No other file spells one.
namespace store::keys {

// Areas
inline constexpr char kAreaPicoran[] = "BKHpicoran";
inline constexpr char kAreaCommon[] = "BKHcommon";

// Sections of "BKHpicoran"
inline constexpr char kFormMain[] = "formmain";
inline constexpr char kFormRCon[] = "formrcon";
inline constexpr char kFormFile[] = "formfile";
inline constexpr char kFormBuhin[] = "formbuhin";
inline constexpr char kFormAbout[] = "formabout";
inline constexpr char kCboBuhin[] = "cbobuhin";
inline constexpr char kKao[] = "kao";
inline constexpr char kLastKao[] = "lastkao";
inline constexpr char kUser[] = "user";            // also a section of "BKHcommon"
inline constexpr char kYomi[] = "yomi";            // readings the user gave faces
inline constexpr char kSentCount[] = "sentcount";  // how often the history's faces were sent
/** The faces sent most recently, "0" the newest (FaceHistory). */
inline constexpr char kHistory[] = "history";
/** The keyboard picker's own options. */
inline constexpr char kPicker[] = "picker";

// Sections of "BKHcommon"
inline constexpr char kPath[] = "path";  // also a key of "formfile"

// Keys of every form section
inline constexpr char kTop[] = "top";
inline constexpr char kLeft[] = "left";

// Keys of "formmain"
inline constexpr char kRCon[] = "rcon";
inline constexpr char kMnuMe[] = "mnume";
inline constexpr char kMnuMimi[] = "mnumimi";
inline constexpr char kMnuSeiri[] = "mnuseiri";
inline constexpr char kEditer[] = "editer";
inline constexpr char kImeKao[] = "imekao";  // faces handed to the input method: True/False
/** The library's faces handed to the input method too: True/False. */
inline constexpr char kImeLibrary[] = "imelibrary";

// Keys of "formrcon"
inline constexpr char kClm[] = "clm";
inline constexpr char kFont[] = "font";
inline constexpr char kPos[] = "pos";
inline constexpr char kMMain[] = "mmain";

// Keys of "picker"
/** The chord that opens the picker, as QKeySequence's portable text ("Ctrl+Alt+K"). */
inline constexpr char kShortcut[] = "shortcut";
/** "True" once the desktop's shortcut portal was answered with a refusal: not asked again. */
inline constexpr char kPortalRefused[] = "portalrefused";

// Keys of "formfile" (and kPath)
inline constexpr char kDrive[] = "drive";

// Keys of "yomi" and "sentcount": "count", then index keys i/0 (the face) and i/1 (its
// readings, or how often it was sent)
inline constexpr char kCount[] = "count";

// Key of "user" in "BKHpicoran"
inline constexpr char kInitDate[] = "initdate";

// Key of "user" in "BKHcommon"
inline constexpr char kName[] = "name";
// Key of "path" in "BKHcommon"
inline constexpr char kPicoran[] = "picoran";

// Defaults that are texts of the store rather than of a window
/** "user" "name" when missing, as the About window shows it. */
inline constexpr char kDefaultNameAbout[] = "your name";
/** "user" "name" when missing, as the face file writer stores it. */
inline constexpr char kDefaultNameFile[] = "no name";

/** Index key "a/b": decimal, no leading zeros or spaces ("cbobuhin" c/e, "kao" k/c). */
inline QString indexKey(int a, int b) {
    return QString::number(a) + QLatin1Char('/') + QString::number(b);
}

}  // namespace store::keys
