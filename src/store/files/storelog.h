// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

namespace store {

/**
 * Settings and face files ("picoran.store"): a damaged store set aside, a write that failed.
 * Warnings show by default; debug messages only when asked for.
 */
Q_DECLARE_LOGGING_CATEGORY(lcStore)

}  // namespace store
