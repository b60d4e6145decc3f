# Checks of an installed tree, shared by the install and package tests (sourced by bash).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What the desktop, man and the app itself look for, relative to the prefix.
installed_files=(
    bin/n8remote
    bin/n8sim
    bin/DoruDezaradu_Q5_2_1
    bin/n8ctl
    bin/n8key
    bin/lbnbuild
    share/n8remote/gp_skins/default/skin.xml
    share/n8remote/gp_skins/SolvaneN8Pro.skin
    share/n8remote/gp_skins/compact/skin.xml
    share/applications/com.brackmoore.n8remote.desktop
    share/icons/hicolor/16x16/apps/com.brackmoore.n8remote.png
    share/icons/hicolor/48x48/apps/com.brackmoore.n8remote.png
    share/icons/hicolor/256x256/apps/com.brackmoore.n8remote.png
    share/metainfo/com.brackmoore.n8remote.metainfo.xml
    share/man/man1/n8remote.1.gz
    share/man/man1/n8sim.1.gz
    share/man/man1/DoruDezaradu_Q5_2_1.1.gz
    share/man/man1/n8ctl.1.gz
    share/man/man1/n8key.1.gz
    share/man/man1/lbnbuild.1.gz
    share/doc/n8remote/copyright
)

# Width of a PNG from its header (big-endian, bytes 16 to 19).
png_width() {
    od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}

check_layout() {
    local prefix=$1 f size
    for f in "${installed_files[@]}"; do
        [ -e "$prefix/$f" ] || fail "$prefix/$f is missing"
    done
    for size in 16 48 256; do
        [ "$(png_width "$prefix/share/icons/hicolor/${size}x$size/apps/com.brackmoore.n8remote.png")" = "$size" ] ||
            fail "the ${size}x$size icon is not $size pixels wide"
    done
}

# Starts the installed app the way its desktop entry does (the Exec line, found through PATH)
# with nothing of the build tree in reach: environment, working folder, home and data folder
# are all in the scratch folder. Output goes to $work/run.log.
run_from_menu() {
    local prefix=$1 work=$2 shot=$3
    shift 3
    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/com.brackmoore.n8remote.desktop")
    mkdir -p "$work/home" "$work/xdg"
    chmod 700 "$work/xdg"
    rm -f "$shot"
    # shellcheck disable=SC2086 # the Exec line is split into words as a desktop does
    (cd "$work/home" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work/home" \
        XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen \
        $exec_line -data "$work/data" -nic 127.0.0.1 --debug --screenshot "$shot" "$@") \
        > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "n8remote $* failed"; }
    [ -s "$shot" ] || fail "n8remote $* wrote no screenshot"
}

# The installed app renders its skins from <prefix>/share and never from the build tree or
# its built-in copy of the default skin.
check_runs_from_share() {
    local prefix=$1 work=$2 build=$3
    local skins="$prefix/share/n8remote/gp_skins"
    local skin
    for skin in "" default; do
        run_from_menu "$prefix" "$work" "$work/shot.png" ${skin:+--skin "$skin"}
        grep -qF "skin_dir  = $skins" "$work/run.log" ||
            { cat "$work/run.log"; fail "the skins folder is not $skins"; }
        if grep -E "ERROR|Falling back" "$work/run.log"; then
            fail "skin '${skin:-configured}' did not load from $skins"
        fi
        if grep -F "$build" "$work/run.log"; then
            fail "the installed app reached into the build tree $build"
        fi
    done
    # The check above can tell: without its skins folder the same app says it fell back.
    mv "$skins" "$work/skins.moved"
    run_from_menu "$prefix" "$work" "$work/shot.png"
    mv "$work/skins.moved" "$skins"
    grep -q "Falling back to the built-in skin" "$work/run.log" ||
        { cat "$work/run.log"; fail "a missing skins folder went unnoticed"; }
}
