// SPDX-License-Identifier: MIT
#pragma once

namespace windows {

/** The four commands that open the file dialog. */
enum class FileCommand { New, Open, Save, PartSave };

}  // namespace windows
