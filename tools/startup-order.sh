#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes src/app/startup.order: the functions of the program that a start-up runs, up to a
# second after the main window is shown, which the link places together (cmake/startuporder.cmake).
#   tools/startup-order.sh BUILD_DIR...
# Each build's src/app/picoran is started under callgrind on a private Xvfb, once before to
# leave its store as a second start finds it; the order is the union over the builds given
# (say build/test and build/release: their inlining differs). Needs valgrind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($#)) || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
for tool in valgrind callgrind_control xdotool python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install valgrind xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
xserver=$root/tests/desktop/xserver.sh
pid=
# A program that never showed its window is still running when the script gives up.
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; "$xserver" stop "$work/x"; rm -rf "$work"' EXIT
mkdir -p "$work/x"
"$xserver" start "$work/x" >/dev/null
export DISPLAY LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
DISPLAY=$(cat "$work/x/display")

# Waits until PID shows a window, then lets the first paint and what follows it settle.
await_window() {  # PID SECONDS_TO_SHOW SECONDS_AFTER
    timeout "$2" xdotool search --sync --onlyvisible --pid "$1" >/dev/null ||
        { echo "$0: process $1 showed no window within $2 s" >&2; return 1; }
    sleep "$3"
}

n=0
for build in "$@"; do
    program=$(cd "$build" && pwd)/src/app/picoran
    [ -x "$program" ] || { echo "$0: no $program" >&2; exit 1; }
    n=$((n + 1))
    export XDG_CONFIG_HOME=$work/config$n XDG_RUNTIME_DIR=$work/runtime$n
    mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    "$program" >/dev/null 2>&1 &
    pid=$!
    await_window "$pid" 30 1
    kill -TERM "$pid" && wait "$pid" || true

    valgrind --tool=callgrind --dump-instr=no --demangle=no \
        --callgrind-out-file="$work/run$n.out" "$program" >/dev/null 2>"$work/valgrind$n.log" &
    pid=$!
    # Under callgrind the window takes many times as long, and so does what follows it.
    await_window "$pid" 300 15
    callgrind_control --dump "$pid" >/dev/null
    kill -TERM "$pid" && wait "$pid" || true
    pid=
    echo "traced $program"
done

# A callgrind file names each object (ob=) and function (fn= for the one costed, cfn= for one
# it calls) once in full with a number, "(12) name", and then by the number alone.
python3 - "$work" "$root/src/app/startup.order" <<'EOF'
import glob, re, sys
work, out = sys.argv[1], sys.argv[2]
names = set()
for path in glob.glob(work + '/run*.out.*'):
    objects, functions = {}, {}
    def lookup(table, text):
        m = re.match(r'\((\d+)\)(?: (.*))?$', text)
        if not m: return text
        if m.group(2) is not None: table[m.group(1)] = m.group(2)
        return table.get(m.group(1), '')
    ob = called_ob = ''
    for line in open(path, errors='replace'):
        line = line.rstrip('\n')
        key, _, value = line.partition('=')
        if key == 'ob': ob = lookup(objects, value)
        elif key == 'cob': called_ob = lookup(objects, value)
        elif key in ('fn', 'cfn'):
            function = lookup(functions, value)
            where = ob if key == 'fn' else (called_ob or ob)
            called_ob = ''
            if where.endswith('/src/app/picoran'):
                # "'2" marks a recursion level; addresses are code without a symbol.
                function = re.sub(r"'\d+$", '', function)
                if function and not function.startswith('0x') and ' ' not in function:
                    names.add(function)
if not names: sys.exit('startup-order: the traces name no function of the program')
with open(out, 'w') as f:
    f.writelines(n + '\n' for n in sorted(names))
print(f'{len(names)} functions in {out}')
EOF
