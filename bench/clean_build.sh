#!/usr/bin/env bash
# The time `./go test` takes on a clean clone, phase by phase, with no compiler cache (a CI
# machine starts with none): a clone of REV (default HEAD) of this repository into a scratch
# folder, then the steps of `./go test` in order, each timed on its own:
#   main-build   configure and build the main tree (gcc, CI=true: warnings are errors)
#   main-tests   ctest of the main tree
#   fuzz-build   configure and build the fuzz/sanitizer tree (clang)
#   fuzz-tests   ctest of the fuzz tree
# PHASES picks some of them (e.g. PHASES="fuzz-build"); a phase's tree is built first when a
# later phase needs it and it was left out. Packages are not installed: run `./go test` once
# first. The machine is shared: every phase runs under nice. The tests open ports: run it where
# nothing else does (e.g. in a network namespace of its own).
#   bench/clean_build.sh [REV]        (JOBS defaults to 2, as ./go's)
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rev=${1:-HEAD}
jobs=${JOBS:-2}
phases=${PHASES:-main-build main-tests fuzz-build fuzz-tests}
work=$(mktemp -d /tmp/n8clean.XXXXXX)
trap 'rm -rf "$work"' EXIT
export CCACHE_DISABLE=1 CI=true QT_QPA_PLATFORM=offscreen

git clone -q --no-local "$src" "$work/n8" && git -C "$work/n8" checkout -q "$rev"
root=$work/n8
echo "clean clone of $(git -C "$root" rev-parse --short HEAD) in $root, $jobs jobs"

declare -A took
# Wall minutes, and CPU minutes over the jobs (what the wall time is on an idle machine of that
# many cores): on a shared machine the second is the figure to compare between runs.
run_phase() { # name function
    local name=$1
    if ! /usr/bin/time -f "%e %U %S" -o "$work/$name.time" nice -n 10 \
        bash -c "$(declare -f go_steps "$2"); root='$root' jobs=$jobs $2" > "$work/$name.log" 2>&1; then
        tail -40 "$work/$name.log"
        echo "$name FAILED" >&2
        exit 1
    fi
    took[$name]=$(awk -v j="$jobs" '{ printf "%.1f", $1 / 60 }' "$work/$name.time")
    local cpu
    cpu=$(awk -v j="$jobs" '{ printf "%.1f", ($2 + $3) / 60 / j }' "$work/$name.time")
    echo "$name: ${took[$name]} min wall, $cpu min of CPU per job"
}
wants() { [[ " $phases " == *" $1 "* ]]; }

# ./go's own build functions run each step, so what they build (and no more) is what is timed.
go_steps() { sed -n '/^werror_flag()/p; /^build_main()/,/^}/p; /^build_fuzz()/,/^}/p' "$root/go"; }
main_build() {
    cd "$root" && eval "$(go_steps)" && ROOT=$root BUILD_DIR=$root/build JOBS=$jobs build_main
}
main_tests() { cd "$root/build" && ctest --output-on-failure -j "$jobs"; }
fuzz_build() {
    cd "$root" && eval "$(go_steps)" && ROOT=$root FUZZ_DIR=$root/build-fuzz JOBS=$jobs build_fuzz
}
fuzz_tests() { cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs"; }

if wants main-build || wants main-tests; then run_phase main-build main_build; fi
wants main-tests && run_phase main-tests main_tests
if wants fuzz-build || wants fuzz-tests; then run_phase fuzz-build fuzz_build; fi
wants fuzz-tests && run_phase fuzz-tests fuzz_tests

total=0
for p in "${!took[@]}"; do total=$(awk -v a="$total" -v b="${took[$p]}" 'BEGIN { print a + b }'); done
echo "total: $total min (phases: ${!took[*]})"
