// SPDX-License-Identifier: MIT
#include "desktop/dummy/dummydesktop.h"

namespace desktop {

void DummyDesktop::copyText(const QString& text) {
    copyToClipboards(text);
}

// Qt's own bell lives in QtWidgets, which this layer does not use; without X11 the bell is
// silent.
void DummyDesktop::beep() {}

void DummyDesktop::setTopmost(QWindow*, bool) {}

}  // namespace desktop
