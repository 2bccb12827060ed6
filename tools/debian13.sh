#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the test command (tools/test.sh) on a fresh Debian 13 (trixie) installed in a chroot,
# as a new machine would: debootstrap from the Debian mirror this machine already uses, a
# clean clone of the committed tree (HEAD) inside, the exit code passed through.
# Needs root (or sudo). Everything lives in build/debian13/: the chroot is made anew each run;
# only the downloaded packages are kept (build/debian13/archives), as apt itself keeps them.
#
# The chroot runs in namespaces of its own (mounts, process ids, IPC, host name; only the
# network is the host's): its mounts never show on the host, its tests cannot signal or see a
# process outside, and whatever they leave running dies with it. Nothing is left running or
# mounted after success, failure, Ctrl+C or a kill; the folder goes too, except after a kill
# that gives no chance to remove it (the next run does).
set -Eeuo pipefail
cd "$(dirname "$0")/.."

say() { echo "debian13.sh: $*"; }
fail() {
    say "$*" >&2
    exit 1
}
# No failure may pass without a word.
trap 'say "failed (exit code $?) at line $LINENO: $BASH_COMMAND" >&2' ERR

project=$PWD
self=$project/tools/debian13.sh
work=$project/build/debian13
root=$work/root
archives=$work/archives
suite=trixie

# Inside the namespaces (process id 1 there): debootstrap, the chroot's mounts and the test
# command. When this process ends, the kernel kills every process left in the namespace and
# drops its mounts.
in_namespace() {
    local mirror=$1 security=${1%/debian}/debian-security start=$SECONDS rc=0 warnings

    echo picoran-debian13 >/proc/sys/kernel/hostname
    rm -rf "$work/logs"
    mkdir -p "$root/var/cache/apt/archives"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    say "debootstrap $suite from $mirror"
    debootstrap --variant=minbase --include=ca-certificates,git "$suite" "$root" "$mirror" \
        >"$work/debootstrap.log" 2>&1 || {
        tail -n 30 "$work/debootstrap.log" >&2
        fail "debootstrap failed after $((SECONDS - start)) s (the whole log: $work/debootstrap.log)"
    }
    say "debootstrap took $((SECONDS - start)) s"
    cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
    # Keep what apt downloads for the next run (the folder is ours alone).
    rm -f "$root/etc/apt/apt.conf.d/docker-clean"
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/90keep"
    # The chroot is thrown away after the run: dpkg need not sync every file it unpacks.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/90unsafe-io"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo picoran-debian13 >"$root/etc/hostname"

    # debootstrap may leave its own /proc and /sys mounted: mount ours over them.
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"

    git clone -q --no-hardlinks "$project" "$root/srv/picoran"
    git -C "$root/srv/picoran" checkout -q --detach "$(git rev-parse HEAD)"
    say "testing $(git rev-parse --short HEAD) in $root"

    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c 'cd /srv/picoran && tools/test.sh' 2>&1 </dev/null | tee "$work/test.log" ||
        rc=${PIPESTATUS[0]}
    # The chroot goes with the run: keep what tells why it failed.
    if ((rc)); then
        mkdir -p "$work/logs"
        (cd "$root/srv/picoran" && find build -name '*.log' ! -path '*/CMakeFiles/*' \
            -exec cp --parents -t "$work/logs" {} + 2>/dev/null) || true
        say "the tests' logs are in $work/logs"
    fi
    # The test command builds without warnings as errors; the build must be warning-free all the same.
    warnings=$(grep -cE ':[0-9]+:[0-9]+: warning:' "$work/test.log" || true)
    if ((warnings)); then
        say "the compilers warned $warnings times (see $work/test.log)" >&2
        ((rc)) || rc=1
    fi
    exit "$rc"
}

if [ "${1:-}" = --in-namespace ]; then
    in_namespace "$2"
fi

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "needs root: run it as root or install sudo"
    exec sudo --preserve-env=PICORAN_DEBIAN_MIRROR,TERM "$self" "$@"
fi
for tool in unshare setpriv chroot mount git flock; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
git -C "$project" rev-parse -q --verify HEAD >/dev/null || fail "$project has no commit to test"
command -v debootstrap >/dev/null || {
    say "installing debootstrap"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}

# The first Debian archive URI of the machine's sources (deb822 or one-line form), not the
# security archive: that one carries only updates.
mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n' | grep -E '/debian/?$' | head -n1 || true)
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' |
        grep -E '/debian/?$' | head -n1 || true)
    echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${PICORAN_DEBIAN_MIRROR:-$(mirror)}
mirror=${mirror%/}

mkdir -p "$work" "$archives/partial"
exec 9>"$work/lock"
flock -n 9 || fail "another run is using $work"

# Only the namespace ever mounts anything below the chroot; a mount seen here was made by
# hand, and removing the tree would reach through it.
mounted_below() { grep -q " ${root}[/ ]" /proc/mounts; }
remove_root() {
    [ -e "$root" ] || return 0
    if mounted_below; then
        say "$root has something mounted below it; unmount it and remove the folder by hand" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}
remove_root || exit 1 # left by a run that was killed outright

start=$SECONDS
namespace=
# shellcheck disable=SC2317  # run by the traps
stop() {
    local init inits=()
    trap - ERR
    if [ -n "$namespace" ] && [ -e "/proc/$namespace" ]; then
        # Killing the namespace's first process kills every process in it; unshare passes our
        # kill on to it, and that first process ends once all the others have.
        read -ra inits <"/proc/$namespace/task/$namespace/children" 2>/dev/null || true
        kill -KILL "$namespace" 2>/dev/null || true
        wait "$namespace" 2>/dev/null || true
        for init in "${inits[@]}"; do
            for _ in $(seq 300); do
                grep -qs '^State:[[:space:]]*[^Z]' "/proc/$init/status" || break
                sleep 0.1
            done
        done
    fi
    remove_root || true
}
trap 'say "interrupted after $((SECONDS - start)) s; stopping" >&2; stop; exit 130' INT TERM HUP
trap 'stop; exit 141' PIPE # the reader of our output is gone: nothing to say it to
trap stop EXIT

# The run dies with this script, even when it is killed outright (only the folder is left then,
# for the next run to remove). A job in the background starts with Ctrl+C ignored: the tests
# get the usual signals back.
setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --ipc --uts --fork \
    --kill-child -- env --default-signal=INT,QUIT,PIPE "$self" --in-namespace "$mirror" &
namespace=$!
rc=0
wait "$namespace" || rc=$?
namespace=
say "exit code $rc after $((SECONDS - start)) s"
exit "$rc"
