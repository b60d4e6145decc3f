#!/bin/bash
# The Debian package: built by CPack from the build tree, holding the installed tree under /usr
# with dependencies computed from the programs' libraries, installable into an empty dpkg root
# where its app runs by itself, and (where lintian is present) free of lintian errors.
# Usage: debian_package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "$0")/installed_tree.sh"
work=$(mktemp -d /tmp/n8deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
    > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/n8remote_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single n8remote package"
deb=${debs[0]}

dpkg-deb -c "$deb" > "$work/contents"
for f in "${installed_files[@]}"; do
    grep -q " \./usr/$f$" "$work/contents" || { cat "$work/contents"; fail "the package lacks /usr/$f"; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libexpat1 fonts-lato; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib: $depends"
done
echo "Depends: $depends"

# An empty dpkg database: the package's files alone must make a working app.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if [ "$(id -u)" -eq 0 ]; then
    dpkg --root="$root" --force-depends -i "$deb" > "$work/dpkg.log" 2>&1 ||
        { cat "$work/dpkg.log"; fail "dpkg --root -i failed"; }
else
    dpkg-deb -x "$deb" "$root"
fi
check_layout "$root/usr"
check_runs_from_share "$root/usr" "$work" "$build"

if command -v lintian > /dev/null; then
    lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
fi
echo "Debian package $(basename "$deb"): OK"
