#!/bin/bash
# `cmake --install` into a temporary prefix: the tree holds what a desktop looks for, and the
# installed n8remote, started as its menu entry starts it, renders its skins from there.
# Usage: install_prefix_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "$0")/installed_tree.sh"
work=$(mktemp -d /tmp/n8install.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/usr" > "$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
check_layout "$work/usr"
check_runs_from_share "$work/usr" "$work" "$build"
echo "installed tree in a temporary prefix: OK"
