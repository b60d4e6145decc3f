#!/usr/bin/env bash
# The two commands of this project:
#   ./go run    install what is missing, build, start the simulator and the Remote App
#   ./go test   install what is missing, build, run every test
#   ./go deb    install what is missing, build, make the Debian package in the build folder
# Options by environment: CI=true (warnings are errors), JOBS (default 2), BUILD_DIR.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
FUZZ_DIR="${FUZZ_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-2}"

# Debian 12 packages the build, the tests and the app need.
PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qtmultimedia5-dev libqt5svg5-dev
    libexpat1-dev libssh-dev zlib1g-dev openssh-server
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    fonts-lato fontconfig
    xvfb libxtst-dev
    dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
    dpkg-dev lintian desktop-file-utils appstream
    libcpp-httplib-dev prometheus
)

usage() {
    echo "usage: ./go run | ./go test | ./go deb" >&2
    exit 2
}

install_packages() {
    local missing=()
    for pkg in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them, then run this command again:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# CI turns warnings into errors; otherwise the build folder keeps whatever it was configured
# with, so switching between run and test never rebuilds everything.
werror_flag() { [ "${CI:-}" = "true" ] && echo "-DN8_WERROR=ON" || true; }

build_main() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(werror_flag)
    cmake --build "$BUILD_DIR" -j "$JOBS"
}

# clang with ASan/UBSan: the fuzz targets' smoke passes and a sanitized start of the app.
build_fuzz() {
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DN8_FUZZ=ON -DN8_BUILD_TESTS=OFF -DN8_BUILD_BENCH=OFF $(werror_flag)
    # Only what its tests run: the tools (simulator, n8ctl, ...) are built and tested above.
    cmake --build "$FUZZ_DIR" -j "$JOBS" --target n8_fuzz_checked
}

cmd="${1:-}"
case "$cmd" in
run)
    install_packages
    build_main
    app="$BUILD_DIR/src/app/n8remote"
    sim="$BUILD_DIR/tools/n8sim/n8sim"
    # The simulated processor serves 127.0.0.1:55907 until the app closes.
    "$sim" --bind 127.0.0.1 --port 55907 --locator --quiet &
    sim_pid=$!
    trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null' EXIT
    echo "n8sim (simulated Solvane N8) is listening on 127.0.0.1:55907 (pid $sim_pid)."
    # The app is pointed at the simulator as the device "Simulator" and goes on line at once.
    dev=(-devname Simulator -devip 127.0.0.1 -nic 127.0.0.1)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        shot="$BUILD_DIR/n8remote.png"
        echo "No display found: rendering the app on line to $shot instead."
        QT_QPA_PLATFORM=offscreen "$app" "${dev[@]}" --screenshot "$shot" --wait-online
    else
        "$app" "${dev[@]}"
    fi
    ;;
test)
    install_packages
    build_main
    (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS")
    build_fuzz
    (cd "$FUZZ_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS")
    ;;
deb)
    install_packages
    build_main
    (cd "$BUILD_DIR" && cpack -G DEB)
    ;;
*)
    usage
    ;;
esac
