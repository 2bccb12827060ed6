#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the program and the tests need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools
          lld  # links the program with the code a start-up runs placed together
          file  # cpack -G DEB reads the binaries' dependencies with it
          libx11-dev libxtst-dev libfontconfig-dev xvfb openbox xterm x11-utils
          fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n locales
          fonts-lohit-knda fonts-tlwg-garuda fonts-sil-nuosusil fonts-droid-fallback  # the face
          fonts-noto-color-emoji fonts-dejavu-extra  # library's Kannada, Thai, Yi, jamo,
          # vertical forms, emoji and the smile of (ღ˘⌣˘ღ)
          clang clang-format clang-tidy libclang-rt-dev librsvg2-bin appstream desktop-file-utils
          sway wl-clipboard grim qt6-wayland libwayland-dev libwayland-bin libxkbcommon-dev
          pkg-config dbus-daemon wtype python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0
          imagemagick xdotool faketime  # tools/screens.sh: screenshots of every window
          fcitx5 fcitx5-modules fcitx5-frontend-gtk3 fcitx5-frontend-qt6  # input-method tests only
          libfcitx5core-dev fcitx5-modules-dev  # our fcitx5 addon
          libglib2.0-bin gnome-settings-daemon-common  # GNOME's keybinding settings, tests only
          # With no Settings portal, GTK 3.24.49 reads the font settings from the desktop's
          # schemas, and aborts when only the settings daemon's (48: without them) are there.
          gsettings-desktop-schemas
          gnome-shell mutter gnome-settings-daemon xdg-desktop-portal xdg-desktop-portal-gnome
          kwin-wayland xdg-desktop-portal-kde qtwayland5 python3-dbus  # GNOME, KDE sessions
          # KWin's plugins: Plasma 6's kwin-wayland leaves them out, and without the screen
          # cast one the RemoteDesktop portal starts no session.
          kwin-common)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
