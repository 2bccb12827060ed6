#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage (as root): testuser.sh NAME
# Makes the unprivileged system user that the compositors and desktop sessions run as, once.
# Their setups start side by side, and concurrent useradds of one name may all succeed, each
# with a uid of its own: the last one written stays, and the others have already given their
# folders to a uid that no longer exists. Under a lock the first makes it, the rest find it.
set -uo pipefail
user=${1:?user name}
# The lock is on /etc itself: always there, and nothing is left behind.
exec 9</etc || exit 1
flock 9 || exit 1
id -u "$user" >/dev/null 2>&1 && exit 0
useradd --system --user-group --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$user"
