// SPDX-License-Identifier: MIT
#include "store/storelog.h"

namespace store {

Q_LOGGING_CATEGORY(lcStore, "picoran.store", QtInfoMsg)

}  // namespace store
