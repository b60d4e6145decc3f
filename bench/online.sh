#!/usr/bin/env bash
# On-line figures of the Remote App against the simulator, each next to a baseline measured in
# the same run (these machines are shared, so ratios are what to compare):
#   - CPU of n8remote on line on the home screen over 20 s (offscreen platform, read from
#     /proc), at 20 and at 100 meter messages per second, and on the AGC screen (the largest)
#     at 20; baselines: the same app off line, and the home screen for the AGC figure.
#   - CPU on the home screen at 20 messages per second with the analysis showing the FFT and
#     then the 3-D view; baseline: the same with the analysis region empty.
#   - Against the minimal Qt widget program n8qtminimal (it shows a window of the app's size
#     and quits at its first paint), each in the same run:
#       wall time from start to the main window's first paint, off line (--exit-painted);
#       wall time from start to the first frame painted on line (--exit-online-painted);
#       peak resident memory over 10 s on line on the home screen (VmHWM);
#       one full paint of the bench at GUI scale 1.5 (n8bench) against one full frame of that
#       size copied in from a ready picture (n8qtminimal --frame-ms).
#     Start-up runs reuse one user data folder, as a station PC does; the first of six runs
#     only warms the caches.
#   - A rendering run (--screenshots: every screen, page, dialog and analysis view, waiting
#     for each view's data) against the simulator at 100 meter messages per second, in wall
#     and CPU seconds, the median of three (SKIP_SHOTS=1 leaves it out).
# It uses the default ports (55907, meters to 60001): run it with no other simulator or app up.
#   bench/online.sh [BUILD_DIR] [SECONDS]      (SKIP_CPU=1 leaves out the CPU figures)
set -euo pipefail
BUILD=${1:-build}
SECS=${2:-20}
app="$BUILD/src/app/n8remote"
sim="$BUILD/tools/n8sim/n8sim"
mini="$BUILD/bench/n8qtminimal"
tck=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# CPU percent of one core used by pid over SECS seconds.
sample() {
    local pid=$1 t0 t1
    t0=$(cpu_ticks "$pid")
    sleep "$SECS"
    t1=$(cpu_ticks "$pid")
    awk -v a="$t0" -v b="$t1" -v hz="$tck" -v s="$SECS" 'BEGIN { printf "%.2f", (b - a) * 100 / hz / s }'
}

start_sim() {
    "$sim" --bind 127.0.0.1 --port 55907 --meter-rate "$1" --quiet >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}

stop_all() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}

app_cpu() { # online? rate [screen] [analysis view or none]
    # -nic keeps the GUI-to-GUI channel on this machine.
    local data="$work/data$RANDOM" args=(-nic 127.0.0.1)
    [ "$1" = on ] && { start_sim "$2"; args+=(-devname Simulator -devip 127.0.0.1); }
    [ -n "${3:-}" ] && args+=(--screen "$3")
    [ -n "${4:-}" ] && args+=(--analysis "$4")
    "$app" -data "$data" "${args[@]}" >/dev/null 2>&1 &
    local pid=$!
    pids+=("$pid")
    sleep 5 # on line, settings and summaries in, meters flowing
    sample "$pid"
    stop_all
}

if [ -z "${SKIP_CPU:-}" ]; then
    idle=$(app_cpu off 0)
    r20=$(app_cpu on 20)
    r100=$(app_cpu on 100)
    agc=$(app_cpu on 20 4)
    ana_none=$(app_cpu on 20 7 none)
    ana_fft=$(app_cpu on 20 7 0)
    ana_3d=$(app_cpu on 20 7 3)
    echo "CPU of n8remote over ${SECS} s (percent of one core):"
    echo "  off line (baseline)                       $idle"
    echo "  on line, home screen, 20 meter messages/s  $r20 (target at most 1.0)"
    echo "  on line, home screen, 100 meter messages/s $r100"
    echo "  on line, AGC screen, 20 meter messages/s   $agc"
    awk -v a="$agc" -v b="$r20" 'BEGIN { if (b > 0) printf "  ratio AGC / home at 20/s                   %.2f\n", a / b }'
    echo "  home, analysis region empty (baseline)     $ana_none"
    echo "  home, analysis FFT view                    $ana_fft"
    echo "  home, analysis 3-D view                    $ana_3d"
    awk -v a="$ana_fft" -v c="$ana_3d" -v b="$ana_none" 'BEGIN { if (b > 0) printf "  ratio FFT / empty %.2f, 3-D / empty %.2f (target within 1.5)\n", a / b, c / b }'
fi

# Start-up: six runs each, alternating, the median of the last five in wall milliseconds.
start_sim 20
ms() { local a b; a=$(date +%s%N); "$@" >/dev/null 2>&1 || true; b=$(date +%s%N); echo $(((b - a) / 1000000)); }
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
offt=() ont=() minit=()
for i in 1 2 3 4 5 6; do
    o=$(ms "$app" -data "$work/off" -nic 127.0.0.1 --exit-painted)
    a=$(ms "$app" -data "$work/on" -nic 127.0.0.1 -devname Simulator -devip 127.0.0.1 --exit-online-painted)
    m=$(ms "$mini")
    [ "$i" -gt 1 ] && { offt+=("$o"); ont+=("$a"); minit+=("$m"); } # the first runs warm the caches
done
mo=$(median "${offt[@]}")
ma=$(median "${ont[@]}")
mm=$(median "${minit[@]}")
echo "Start to first painted frame (median of 5, ms):"
echo "  minimal Qt widget program (baseline)  $mm"
echo "  n8remote off line                     $mo"
echo "  n8remote on line                      $ma"
echo "  ratio off line / baseline             $(ratio "$mo" "$mm") (target at most 2.5)"
echo "  ratio on line / baseline              $(ratio "$ma" "$mm") (target at most 2.5)"

# Peak resident memory: both programs up for 10 s, the app on line on the home screen.
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
"$app" -data "$work/on" -nic 127.0.0.1 -devname Simulator -devip 127.0.0.1 >/dev/null 2>&1 &
app_pid=$!
pids+=("$app_pid")
"$mini" --stay >/dev/null 2>&1 &
mini_pid=$!
pids+=("$mini_pid")
sleep 10
app_kb=$(hwm "$app_pid")
mini_kb=$(hwm "$mini_pid")
stop_all
echo "Peak resident memory over 10 s (MiB):"
awk -v k="$mini_kb" 'BEGIN { printf "  minimal Qt widget program (baseline)  %.1f\n", k / 1024 }'
awk -v k="$app_kb" 'BEGIN { printf "  n8remote on line, home screen        %.1f\n", k / 1024 }'
echo "  ratio n8remote / baseline             $(ratio "$app_kb" "$mini_kb") (target at most 2.0)"

# One full paint of the bench at 1.5 against one full frame of that size copied in.
bench_ms=$("$BUILD/bench/n8bench" --benchmark_filter='BM_SkinFullPaint/15$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/SkinFullPaint\/15_median/ { t = $3; u = $5; gsub(/"/, "", u);
        if (u == "us") t /= 1000; else if (u == "ns") t /= 1e6; else if (u == "s") t *= 1000;
        printf "%.3f", t }')
frames=()
for i in 1 2 3 4 5; do frames+=("$("$mini" --frame-ms 1920 1200 2>/dev/null)"); done
frame_ms=$(median "${frames[@]}")
echo "Full paint of the bench at GUI scale 1.5 (median of 5, ms):"
echo "  1920 x 1200 frame copied in (baseline) $frame_ms"
echo "  bench full paint                       ${bench_ms:--} (target under 8)"
echo "  ratio bench / baseline                 $(ratio "${bench_ms:-0}" "$frame_ms") (target at most 6)"

# A rendering run of everything, as the screenshot test makes it.
if [ -z "${SKIP_SHOTS:-}" ]; then
    "$sim" --bind 127.0.0.1 --port 55907 --meter-rate 100 --locator --quiet >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    walls=() cpus=()
    for i in 1 2 3; do
        shots="$work/shots$i"
        a=$(date +%s%N)
        {
            TIMEFORMAT='%U %S'
            time "$app" -data "$work/shotdata$i" -nic 127.0.0.1 -devname Simulator \
                -devip 127.0.0.1 --screenshots "$shots" --wait-online >/dev/null 2>&1 || true
        } 2>"$work/time"
        b=$(date +%s%N)
        walls+=("$(((b - a) / 1000000))")
        cpus+=("$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/time")")
    done
    stop_all
    med3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
    echo "Rendering run of every screen, dialog and analysis view (median of 3):"
    awk -v w="$(med3 "${walls[@]}")" -v c="$(med3 "${cpus[@]}")" \
        'BEGIN { printf "  wall %.1f s (target at most 6), CPU %.1f s\n", w / 1000, c / 1000 }'
fi
