// SPDX-License-Identifier: MIT
#pragma once

#include "kao/kao.h"

namespace kao {

class FaceEditor;
class KaoSlots;

/** Built-in entries: DefaultBuhin[entry][column], eight entries per column. */
const std::array<Kao, 8>& defaultBuhin();
/** The four ready-made faces for slots 0 to 3. */
const std::array<Kao, 4>& defaultFaces();

/**
 * First-run seeding: the defaults in front of each list, recompose, slots 0 to 3 replaced
 * by the default faces, buttons 0 to 7 refreshed (the editor ends holding slot 7).
 */
void seedDefaults(FaceEditor& editor, KaoSlots& kaoSlots);

}  // namespace kao
