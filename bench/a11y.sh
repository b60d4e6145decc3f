#!/usr/bin/env bash
# The cost of the accessibility tree, each figure next to the same run without it (these
# machines are shared, so ratios are what to compare). On a private X server (Xvfb), D-Bus
# session and AT-SPI bus, against a simulator on a free port, on the AGC screen (the largest):
#   - wall time from start to the first frame painted on line (--exit-online-painted), median
#     of 5 after one warm-up run: accessibility inactive (the bridge off, as on a desktop with
#     no screen reader) against active (QT_LINUX_ACCESSIBILITY_ALWAYS_ON: the bridge on, each
#     object's interface made and its changes followed);
#   - CPU of n8remote over SECONDS on line at 20 meter messages per second, the same two ways,
#     active with the AT-SPI bus up and a listener for every object and focus event, as a
#     screen reader has;
#   - one walk of the whole tree through AT-SPI (names, roles and values of every object) with
#     accessibility active, in ms.
#   bench/a11y.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SECS=${2:-20}
app="$BUILD/src/app/n8remote"
sim="$BUILD/tools/n8sim/n8sim"
py=/usr/bin/python3
tck=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work" QT_QPA_PLATFORM=xcb
Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
dbus-daemon --session --nofork --address="unix:path=$work/run/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
for _ in $(seq 50); do [ -S "$work/run/bus" ] && break; sleep 0.1; done

"$sim" --bind 127.0.0.1 --port 0 --meter-rate 20 --no-gui-peers >"$work/sim.out" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.out" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "n8sim did not start" >&2; exit 1; }
mkdir -p "$work/data/maps"
printf '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<INI>\n<Device\n    IPAddr="127.0.0.1"\n    port="%s"\n    type="0"\n/>\n</INI>\n' \
    "$port" >"$work/data/maps/Sim.cfg"
args=(-data "$work/data" -nic 127.0.0.1 -devname Sim --skin default --screen 4)

# A screen reader's share: every object and focus event is asked for on the bus.
cat >"$work/listen.py" <<'PY'
import pyatspi
pyatspi.Registry.registerEventListener(lambda e: None, "object", "focus")
print("listening", flush=True)
pyatspi.Registry.start()
PY

# The AT-SPI bus with a listener, for one app that already runs. Qt 5 joins a bus that
# appears after it started; one found at start-up it may try to register on before it is
# connected, and never retry.
bus_up() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    pids+=("$launcher")
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.1
    done
    "$py" "$work/listen.py" >"$work/listen.out" 2>&1 &
    listener=$!
    pids+=("$listener")
    for _ in $(seq 100); do grep -q listening "$work/listen.out" 2>/dev/null && break; sleep 0.1; done
}
bus_down() {
    kill "$listener" 2>/dev/null || true
    # The launcher's own bus daemon (and the registry it started) go with it.
    pkill -P "$launcher" 2>/dev/null || true
    kill "$launcher" 2>/dev/null || true
    wait "$listener" "$launcher" 2>/dev/null || true
    rm -f "$work/listen.out"
}

run() { # on|off, then the app's arguments
    local mode=$1
    shift
    if [ "$mode" = on ]; then
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" "$@"
    else
        env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON "$app" "$@"
    fi
}
ms() { local a b; a=$(date +%s%N); "$@" >/dev/null 2>&1 || true; b=$(date +%s%N); echo $(((b - a) / 1000000)); }
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# Up for the start-up runs, so that the active ones turn the bridge on and make the tree (an
# app that starts with the bus there may not register: what is measured is the app's side).
bus_up
offt=() ont=()
for i in 1 2 3 4 5 6; do
    o=$(ms run off "${args[@]}" --exit-online-painted)
    a=$(ms run on "${args[@]}" --exit-online-painted)
    [ "$i" -gt 1 ] && { offt+=("$o"); ont+=("$a"); }
done
bus_down
mo=$(median "${offt[@]}")
ma=$(median "${ont[@]}")
echo "Start to the first frame painted on line, AGC screen (median of 5, ms):"
echo "  accessibility inactive (baseline)  $mo"
echo "  accessibility active               $ma"
echo "  ratio active / inactive            $(ratio "$ma" "$mo")"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu() { # on|off
    # Started directly (env execs), so that $! is the app itself.
    if [ "$1" = on ]; then
        env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" "${args[@]}" >/dev/null 2>&1 &
    else
        env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON "$app" "${args[@]}" >/dev/null 2>&1 &
    fi
    local pid=$! t0 t1
    pids+=("$pid")
    sleep 4
    [ "$1" = on ] && bus_up
    sleep 4
    t0=$(cpu_ticks "$pid")
    sleep "$SECS"
    t1=$(cpu_ticks "$pid")
    if [ "$1" = on ]; then
        # One walk of the tree while it runs.
        "$py" - "$pid" >"$work/walk" <<'EOF'
import sys, time, pyatspi
pid = int(sys.argv[1])
d = pyatspi.Registry.getDesktop(0)
app = next((d.getChildAtIndex(i) for i in range(d.childCount)
            if d.getChildAtIndex(i) and d.getChildAtIndex(i).get_process_id() == pid), None)
if app is None:
    print("- (not on the bus: %r)" % [(d.getChildAtIndex(i).name, d.getChildAtIndex(i).get_process_id())
                                      for i in range(d.childCount)])
    sys.exit()
t = time.monotonic()
n, stack = 0, [app]
while stack:
    a = stack.pop()
    n += 1
    a.name, a.getRole()
    try:
        a.queryValue().currentValue
    except Exception:
        pass
    stack.extend(a.getChildAtIndex(i) for i in range(a.childCount))
print("%.0f (%d objects)" % ((time.monotonic() - t) * 1000, n))
EOF
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$1" = on ] && bus_down
    awk -v a="$t0" -v b="$t1" -v hz="$tck" -v s="$SECS" 'BEGIN { printf "%.2f", (b - a) * 100 / hz / s }'
}
c_off=$(cpu off)
c_on=$(cpu on)
echo "CPU of n8remote on line, AGC screen, 20 meter messages/s, over ${SECS} s (percent of one core):"
echo "  accessibility inactive (baseline)  $c_off"
echo "  accessibility active               $c_on"
echo "  ratio active / inactive            $(ratio "$c_on" "$c_off")"
echo "One walk of the whole tree through AT-SPI, active: $(cat "$work/walk" 2>/dev/null || echo -) ms"
