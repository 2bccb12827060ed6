# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the fixtures that run as root: make_test_user USER makes the unprivileged user
# the compositors and clients run as, once. Fixtures start in parallel, and useradd run twice at
# once on a fresh machine can rewrite /etc/passwd after the other, so the user's id changes
# under a fixture that has already given it its folders. /etc stays put where useradd replaces
# the files inside, so a lock on it holds across every run on the machine.
make_test_user() {  # user
    id -u "$1" >/dev/null 2>&1 && return 0
    # shellcheck disable=SC2016  # expanded by the inner shell
    flock /etc sh -c 'id -u "$1" >/dev/null 2>&1 ||
        useradd --system --user-group --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin "$1"' make_test_user "$1" && id -u "$1" >/dev/null 2>&1
}
