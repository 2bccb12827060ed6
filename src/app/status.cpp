// SPDX-License-Identifier: MIT
#include "app/status.h"

#include <cstdio>

namespace app {

void say(const QString& line) {
    const QByteArray text = line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

}  // namespace app
