#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of every window of the program, one PNG each, taken the same way every time, so
# that two trees can be compared pixel for pixel:
#   tools/screens.sh TREE OUT          builds TREE (in TREE/build/screens) and shoots into OUT
#   tools/screens.sh --binary EXE OUT  shoots a program already built
#   tools/screens.sh --compare A B     lists the windows whose pictures differ (exit 1 if any)
# Everything the pictures could depend on is fixed: a private Xvfb of 1280x1024 at 96 dpi with
# openbox, a fresh HOME and XDG folders under one fixed path (paths show in the dialogs), a
# fixed settings store and face files, the fonts of tools/deps.sh only, no session bus, the
# pointer parked off the windows, and text cursors that do not blink. The program is driven
# from outside only (xdotool keys and clicks, `--pick`), so any tree of it can be shot.
# Windows that never appear are listed in OUT/missing.txt and make the exit status 1.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${PICORAN_SCREENS_ROOT:-/tmp/picoran-screens}
# It is emptied at every run: a folder of its own, never / or a home.
case "$root" in
/*/*picoran*) ;;
*) echo "screens.sh: PICORAN_SCREENS_ROOT must be an absolute path naming picoran" >&2; exit 2 ;;
esac

usage() {
    sed -n '3,6p' "$0" | sed 's/^# //' >&2
    exit 2
}

# --- comparing -------------------------------------------------------------------------------

compare_dirs() {
    local a=$1 b=$2 name pixels report=
    while read -r name; do
        if [ ! -f "$a/$name" ] || [ ! -f "$b/$name" ]; then
            report+="${name%.png}: only in $([ -f "$a/$name" ] && echo "$a" || echo "$b")"$'\n'
        # AE counts the differing pixels; pictures of different sizes do not compare at all.
        elif ! pixels=$(compare -metric AE "$a/$name" "$b/$name" null: 2>&1); then
            report+="${name%.png}: differs (${pixels:-different size})"$'\n'
        fi
    done < <(for f in "$a"/*.png "$b"/*.png; do [ -f "$f" ] && basename "$f"; done | sort -u)
    local titles
    if ! titles=$(diff <(sort "$a/titles.txt") <(sort "$b/titles.txt")); then
        report+="titles differ:"$'\n'"$(grep '^[<>]' <<<"$titles")"$'\n'
    fi
    if [ -n "$report" ]; then
        printf '%s' "$report"
        return 1
    fi
    echo "identical: $(find "$a" -name '*.png' | wc -l) windows"
}

# --- arguments -------------------------------------------------------------------------------

exe=
case "${1:-}" in
--compare)
    [ $# -eq 3 ] || usage
    compare_dirs "$2" "$3"
    exit
    ;;
--binary)
    [ $# -eq 3 ] || usage
    exe=$(realpath "$2")
    out=$3
    ;;
"" | -*) usage ;;
*)
    [ $# -eq 2 ] || usage
    tree=$(realpath "$1")
    out=$2
    build="$tree/build/screens"
    cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null ||
        exit 1
    cmake --build "$build" --target picoran >/dev/null || exit 1
    exe=$(find "$build/src" -type f -name picoran -perm -u+x | head -n 1)
    ;;
esac
[ -x "$exe" ] || { echo "screens.sh: no program at '$exe'" >&2; exit 1; }
# The wall clock stands still for the program (the file dialog's memo shows the time); its
# timers run on the monotonic clock, which goes on.
faketime=$(find /usr/lib -path '*/faketime/libfaketime.so.1' 2>/dev/null | head -n 1)
[ -n "$faketime" ] || { echo "screens.sh: libfaketime is missing (tools/deps.sh)" >&2; exit 1; }
for tool in Xvfb openbox xdotool import compare xprop xwininfo g++ pkg-config; do
    command -v "$tool" >/dev/null || { echo "screens.sh: $tool is missing (tools/deps.sh)" >&2; exit 1; }
done
mkdir -p "$out" || exit 1
out=$(realpath "$out")
rm -f "$out"/*.png "$out/missing.txt" "$out/titles.txt"

# One run at a time: the fixed paths are part of the pictures.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9

# --- a fixed world ---------------------------------------------------------------------------

rm -rf "$root"
mkdir -p "$root"/{home/.config,home/.local/share,home/.cache,run,faces/sub,fontcache,x}
chmod 700 "$root/run"
home=$root/home

# shellcheck disable=SC2046  # pkg-config's flags are words
g++ -shared -fPIC -O1 -o "$root/steadycursor.so" "$here/screens/steadycursor.cpp" \
    $(pkg-config --cflags --libs Qt6Gui) || exit 1

{
    echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
    for d in opentype/ipafont-gothic opentype/ipafont-mincho truetype/dejavu truetype/lohit-kannada \
        truetype/tlwg truetype/nuosusil truetype/droid truetype/noto; do
        [ -d "/usr/share/fonts/$d" ] && echo "<dir>/usr/share/fonts/$d</dir>"
    done
    echo "<cachedir>$root/fontcache</cachedir>"
    cat <<'EOF'
<match target="font">
  <edit name="antialias" mode="assign"><bool>true</bool></edit>
  <edit name="hinting" mode="assign"><bool>true</bool></edit>
  <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
  <edit name="rgba" mode="assign"><const>none</const></edit>
</match>
<alias><family>sans-serif</family><prefer><family>IPAPGothic</family><family>DejaVu Sans</family></prefer></alias>
<alias><family>serif</family><prefer><family>IPAPMincho</family><family>DejaVu Serif</family></prefer></alias>
<alias><family>monospace</family><prefer><family>IPAGothic</family><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
EOF
} >"$root/fonts.conf"

# The settings store as the program writes it; what is left out takes its default.
kao() {
    local k=$1
    shift
    local c=0
    for part in "$@"; do
        echo "$k\\$c=$part"
        c=$((c + 1))
    done
}
{
    echo "[formfile]"
    echo "path=$root/faces"
    echo
    echo "[formmain]"
    echo "left=1500"
    echo "top=1500"
    echo "mnume=True"
    echo "mnumimi=True"
    echo "mnuseiri=True"
    echo "rcon=False"
    echo
    echo "[formrcon]"
    echo "clm=4"
    echo "font=10"
    echo "left=10500"
    echo "mmain=True"
    echo "pos=False"
    echo "top=1500"
    echo
    echo "[kao]"
    kao 0 '' '(' '^' 'o' '^' '' ')' ''
    kao 1 '' '(' 'ｰ' '_' 'ｰ' '#' ')' ''
    kao 2 '' '(' '";"' '_' '";"' '' ')' ''
    kao 3 '' 'o(' '^' '' '^' '' ')o' ''
    kao 4 '' '(' '･' 'ω' '･' '' ')' '♡'
    kao 5 'ヽ' '(' '*' '´∀｀' '*' '' ')' 'ﾉ'
    echo
    echo "[user]"
    echo "initdate=2026-01-01T00:00:00"
} >"$home/.config/BKHpicoran.conf"
{
    echo "[path]"
    echo "picoran=$root/faces"
    echo
    echo "[user]"
    echo "name=ピコ"
} >"$home/.config/BKHcommon.conf"

# Face files for the file dialog (code page 932, as the program writes them) and an import.
kaofile() {
    {
        for k in $(seq 0 15); do
            for c in $(seq 0 7); do
                case "$k:$c" in
                0:1) printf '"("\r\n' ;; 0:2 | 0:4) printf '"^"\r\n' ;; 0:3) printf '"o"\r\n' ;;
                0:6) printf '")"\r\n' ;; *) printf '""\r\n' ;;
                esac
            done
        done
        printf '"%s"\r\n"%s"\r\n"%s"\r\n' "$2" "$3" "ピコラン顔文字 1.10"
    } | iconv -f UTF-8 -t CP932 >"$1"
}
kaofile "$root/faces/えがお.pcr" "ピコ" "にこにこ"
kaofile "$root/faces/sample.pcr" "ピコ" "Memo"
printf '%s\n' '(=^・^=)	ねこ neko' '(ｰ_ｰ#)	むっ' '♡(ӦｖӦ｡)	はーと' >"$home/faces.txt"
find "$root" -exec touch -h -d '2026-01-01 12:00:00' {} +

# --- the display -----------------------------------------------------------------------------

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$root/x/displayno" \
    </dev/null >"$root/x/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$root/x/displayno" ] && break; sleep 0.1; done
DISPLAY=":$(tr -d '[:space:]' <"$root/x/displayno")"
export DISPLAY
HOME=$home XDG_CONFIG_HOME=$home/.config openbox --sm-disable </dev/null >"$root/x/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

park() { xdotool mousemove 1270 1010; }
park

# shellcheck disable=SC2120  # shoot passes the arguments
program() {
    (cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" USER=picoran LANG=C.UTF-8 \
        DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$root/run" XDG_DATA_DIRS=/usr/local/share:/usr/share \
        XDG_CONFIG_DIRS=/etc/xdg FONTCONFIG_FILE="$root/fonts.conf" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$root/run/no-bus" \
        LD_PRELOAD="$root/steadycursor.so:$faketime" FAKETIME="2026-01-01 12:00:00" \
        FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1 "$exe" "$@")
}

# --- windows ---------------------------------------------------------------------------------

# Mapped windows that have a name (frames, Qt's helpers and the window manager have none).
windows() {
    local named
    named=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": .*/\1 \2/p' |
        while read -r id name; do
            case "$name" in Openbox | "Qt Selection Owner"*) ;; *) printf '%d\n' "$id" ;; esac
        done | sort)
    xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -12 - <(echo "$named")
}

# The window that appeared since $seen: the active one if it is new, else the newest.
appeared() {
    local now active
    for _ in $(seq 100); do
        now=$(comm -13 <(echo "$seen") <(windows))
        if [ -n "$now" ]; then
            sleep 0.3
            now=$(comm -13 <(echo "$seen") <(windows))
            active=$(xdotool getactivewindow 2>/dev/null)
            if grep -qx "$active" <<<"$now"; then echo "$active"; else tail -n 1 <<<"$now"; fi
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Captures a window once two captures a moment apart agree (it has finished painting).
capture() {
    local id=$1 shot=$2 a="$root/x/a.png" b="$root/x/b.png"
    import -window "$id" -define png:exclude-chunks=date,time "$a" 2>/dev/null || return 1
    for _ in $(seq 20); do
        sleep 0.25
        import -window "$id" -define png:exclude-chunks=date,time "$b" 2>/dev/null || return 1
        compare -metric AE "$a" "$b" null: >/dev/null 2>&1 && break
        mv "$b" "$a"
    done
    local settled=$b
    if [ ! -f "$b" ]; then
        echo "screens.sh: $shot never settled" >&2
        settled=$a
    fi
    mv "$settled" "$out/$shot.png"
    # The title bar is the window manager's picture; its text is the program's. A window
    # shot again keeps its last title.
    [ -f "$out/titles.txt" ] && sed -i "/^$shot\t/d" "$out/titles.txt"
    printf '%s\t%s\n' "$shot" "$(xdotool getwindowname "$id")" >>"$out/titles.txt"
    echo "$shot (${SECONDS} s)"
}

missing() {
    echo "$1" >>"$out/missing.txt"
    echo "screens.sh: no window for $1" >&2
}

# shoot NAME COMMAND...: runs the command and captures the window it brings up.
shoot() {
    local name=$1 id
    shift
    seen=$(windows)
    "$@"
    if id=$(appeared); then
        capture "$id" "$name"
        last=$id
    else
        missing "$name"
        last=
    fi
}

# shoot_shown NAME ID: captures a window that is already up.
shoot_shown() {
    if [ -n "$2" ]; then capture "$2" "$1"; else missing "$1"; fi
}

# gone ID: waits until the window is unmapped or destroyed.
gone() {
    [ -n "$1" ] || return 0
    for _ in $(seq 50); do
        xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
        sleep 0.1
    done
    echo "screens.sh: window $1 stayed open" >&2
}

keys() {
    xdotool key --clearmodifiers --delay 60 "$@"
    sleep 0.2
}
typed() {
    xdotool type --delay 80 "$1"
    sleep 0.3
}
focus() {
    [ -n "$1" ] || return 0
    xdotool windowactivate --sync "$1" 2>/dev/null
    sleep 0.2
}
# close ID KEY...: closes a window with its own keys (Escape, or Alt+F4 through openbox), and
# waits until it has gone. A menu has the keyboard already, and cannot be given it.
close() {
    local id=$1
    shift
    [ -n "$id" ] || return 0
    xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" || focus "$id"
    keys "$@"
    gone "$id"
}
focus_keys() {
    local id=$1
    shift
    focus "$id"
    keys "$@"
}
type_enter() {
    typed "$1"
    keys Return
}
# Clicks at a place inside a window, then parks the pointer again.
click_in() {
    local id=$1 x=$2 y=$3 button=${4:-1}
    xdotool mousemove --window "$id" "$x" "$y" click "$button"
    park
}

# --- the tour --------------------------------------------------------------------------------

seen=
program >"$root/x/program.log" 2>&1 &
running=$!
pids+=("$running")
shoot main-full true
main=$last
[ -n "$main" ] || { cat "$root/x/program.log" >&2; exit 1; }

# The main window's menus, each dropped down from the keyboard.
for m in "f file" "e edit" "t tools" "h help"; do
    focus "$main"
    shoot "menu-${m#* }" keys "alt+${m%% *}"
    close "$last" Escape Escape
done

# A face button's own menu (right click on the first button of the grid).
focus "$main"
geometry=$(xdotool getwindowgeometry --shell "$main")
eval "$geometry"
shoot menu-facebutton click_in "$main" 80 190 3
close "$last" Escape

shoot about focus_keys "$main" alt+h a
close "$last" Escape

shoot partseditor focus_keys "$main" alt+t p
close "$last" alt+F4

shoot pastetarget-prompt focus_keys "$main" alt+t a
close "$last" Escape

# The file dialog, in each of its four commands.
shoot file-new focus_keys "$main" alt+f n
file=$last
file_command() {
    focus "$main"
    keys alt+f "$1"
    sleep 0.5
    shoot_shown "file-$2" "$file"
}
file_command o open
# A file chosen in the list is previewed; deleting it asks first (and is cancelled).
click_in "$file" 150 110
sleep 0.5
shoot_shown file-open-preview "$file"
focus "$file"
shoot file-delete-question keys alt+d
close "$last" Escape
file_command s save
file_command p partsave
# Saving over the chosen file asks first, then what to do with faces a face file cannot hold
# (cancelled there).
focus "$file"
shoot file-overwrite-question keys alt+s
question=$last
# Cancel is the default button; OK is the one before it.
shoot file-unencodable keys shift+Tab space
gone "$question"
close "$last" Escape
close "$file" alt+F4

# Export with no readings yet, then the import's chooser and boxes, then export again.
shoot export-noreadings focus_keys "$main" alt+f Down Down Down Down Down Return
close "$last" Return
shoot import-chooser focus_keys "$main" alt+f Down Down Down Down Return
chooser=$last
focus "$chooser"
shoot import-question type_enter "$home/faces.txt"
question=$last
focus "$question"
shoot import-done keys shift+Tab space
gone "$question"
close "$last" Return
gone "$chooser"
shoot export-chooser focus_keys "$main" alt+f Down Down Down Down Down Return
close "$last" Escape

# A second copy started plainly asks what to do.
seen=$(windows)
program >"$root/x/second.log" 2>&1 &
second=$!
if id=$(appeared); then capture "$id" second-copy; close "$id" Escape; else missing second-copy; fi
kill "$second" 2>/dev/null

# Both windows: the compact main window and the palette.
shoot palette focus_keys "$main" alt+t r
palette=$last
sleep 0.5
shoot_shown main-compact "$main"
shoot_shown palette "$palette"
focus "$palette"
shoot menu-palette keys alt+m
shoot menu-palette-file keys Right
close "$last" Escape Escape Escape
# The palette alone.
focus "$palette"
keys alt+m m
sleep 0.5
shoot_shown palette-alone "$palette"
# The main window back, alone.
focus "$palette"
keys alt+m r
sleep 0.5

# The picker, opened at the pointer from a second start, as the desktop's shortcut would.
xdotool mousemove 400 300
shoot picker program --pick
picker=$last
shoot menu-picker-face click_in "$picker" 60 80 3
keys Down Return
sleep 0.3
shoot_shown picker-reading "$picker"
keys Escape
typed neko
shoot_shown picker-search "$picker"
keys ctrl+a
typed xjqxjq
shoot_shown picker-nomatch "$picker"
# Last: the menu button may keep its hover look once its menu has gone.
shoot menu-picker click_in "$picker" 246 18
close "$last" Escape
close "$picker" Escape
park

focus "$main"
keys alt+f x
for _ in $(seq 50); do kill -0 "$running" 2>/dev/null || break; sleep 0.1; done

[ -f "$out/missing.txt" ] && exit 1
echo "screens.sh: $(find "$out" -name '*.png' | wc -l) windows in $out"
