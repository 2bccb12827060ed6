// SPDX-License-Identifier: MIT
#include "kao/defaults.h"

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"

namespace kao {

const std::array<Kao, 8>& defaultBuhin() {
    static const std::array<Kao, 8> table = {{
        {"Y", "(", "^", "", "^", ";", ")", "V"},
        {"/", "ﾍ(", "-", " ", "-", "?", "ﾍ)", "/~~~"},
        {"...(((", "=", "_", "o", "_", "ﾒ", "=", ".｡o○ ZZZ"},
        {"＼", "p(", "･", "_", "･", "＠", ")q", "y-'''''"},
        {"ﾒﾓﾒﾓφ", "o(", "ｰ", "-", "ｰ", "#", ")o", "／"},
        {"", "(o", ";", "0", ";", "", "o)", "/"},
        {"", "m(", "T", "Q", "T", "", ")m", "♪"},
        {"", "(", "*", "3", "*", "", "ゞ", "Aｱｾｱｾ"},
    }};
    return table;
}

const std::array<Kao, 4>& defaultFaces() {
    static const std::array<Kao, 4> faces = {{
        {"", "(", "^", "o", "^", "", ")", ""},
        {"", "(", "ｰ", "_", "ｰ", "#", ")", ""},
        {"", "(", ";", "_", ";", "", ")", ""},
        {"", "o(", "^", "", "^", "", ")o", ""},
    }};
    return faces;
}

void seedDefaults(FaceEditor& editor, KaoSlots& kaoSlots) {
    const auto& table = defaultBuhin();
    for (int c = 0; c < kColumns; ++c)
        for (int e = 0; e < int(table.size()); ++e) editor.insertEntry(c, e, table[e][c]);
    editor.composeGousei();
    const auto& faces = defaultFaces();
    for (int k = 0; k < int(faces.size()); ++k) kaoSlots.setSlot(k, faces[k]);
    for (int k = 0; k < 8; ++k) kaoSlots.refreshKaoButton(k);
}

}  // namespace kao
