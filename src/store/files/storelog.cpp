// SPDX-License-Identifier: MIT
#include "store/files/storelog.h"

namespace store {

Q_LOGGING_CATEGORY(lcStore, "picoran.store", QtInfoMsg)

}  // namespace store
