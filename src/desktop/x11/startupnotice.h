// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace desktop {

/**
 * The X server time of the user's action a startup id carries ("…_TIME1234"), as launchers
 * write it; nothing when it carries none or a malformed one.
 */
std::optional<unsigned long> startupIdTime(QByteArrayView startupId);

/**
 * The startup-notification message that ends the launch named startupId ("remove: ID=…"),
 * its value quoted and escaped, with the terminating zero byte the message carries.
 */
QByteArray startupRemoveMessage(QByteArrayView startupId);

}  // namespace desktop
