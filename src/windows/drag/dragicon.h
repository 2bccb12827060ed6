// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>
#include <QPixmap>

namespace windows {

/** The drag handle's picture: a small hand holding a face, drawn in code. */
QPixmap dragHandlePixmap(int size);
/** The pointer shown while a face is being dragged out of the program. */
QCursor dragCursor();

}  // namespace windows
