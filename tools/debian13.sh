#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the test command (tools/test.sh) on a fresh Debian 13 (trixie) installed in a chroot,
# as a new machine would: debootstrap from the Debian mirror this machine already uses, a
# clean clone of the committed tree (HEAD) inside, the exit code passed through.
# Needs root (or sudo). Everything lives in build/debian13/: the chroot is made anew each run;
# only the downloaded packages are kept (build/debian13/archives), as apt itself keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=PICORAN_DEBIAN_MIRROR "$0" "$@"
fi
project=$PWD
work=$project/build/debian13
root=$work/root
archives=$work/archives
suite=trixie

command -v debootstrap >/dev/null || {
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
security=${mirror%/debian}/debian-security

mounted=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    local rc=$? proc i
    # Whatever the tests left running inside (a D-Bus daemon, an X server) holds the mounts.
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -9 "${proc#/proc/}" 2>/dev/null
    done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if ! grep -q " ${root}[/ ]" /proc/mounts; then
        rm -rf --one-file-system "$root"
    else
        echo "debian13.sh: $root is still mounted; left in place" >&2
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_in() {  # mount options ... target inside the chroot (last)
    local target=$root${*: -1}
    mkdir -p "$target"
    mount "${@:1:$#-1}" "$target"
    mounted+=("$target")
}

start=$(date +%s)
if [ -e "$root" ]; then  # left by a run that was killed outright
    grep -q " ${root}[/ ]" /proc/mounts && { echo "$root is mounted from an earlier run" >&2; exit 1; }
    rm -rf --one-file-system "$root"
fi
mkdir -p "$root" "$archives/partial"
echo "debian13.sh: debootstrap $suite from $mirror"
mkdir -p "$root/var/cache/apt"
mount_in --bind "$archives" /var/cache/apt/archives
debootstrap --variant=minbase --include=ca-certificates,git "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log" >&2
    exit 1
}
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

mount_in -t proc proc /proc
mount_in -t sysfs sysfs /sys
mount_in --bind /dev /dev
mount_in --bind /dev/pts /dev/pts
mount_in -t tmpfs -o mode=1777,nosuid,nodev tmpfs /dev/shm
mount_in -t tmpfs -o mode=1777 tmpfs /tmp

git clone -q --no-hardlinks "$project" "$root/srv/picoran"
git -C "$root/srv/picoran" checkout -q --detach "$(git rev-parse HEAD)"
echo "debian13.sh: testing $(git rev-parse --short HEAD) in $root"

rc=0
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /srv/picoran && tools/test.sh' 2>&1 | tee "$work/test.log" ||
    rc=${PIPESTATUS[0]}
# The test command builds without warnings as errors; the build must be warning-free all the same.
warnings=$(grep -cE ':[0-9]+:[0-9]+: warning:' "$work/test.log" || true)
if ((warnings)); then
    echo "debian13.sh: the compilers warned $warnings times (see $work/test.log)" >&2
    ((rc)) || rc=1
fi
echo "debian13.sh: exit code $rc after $(($(date +%s) - start)) s"
exit "$rc"
