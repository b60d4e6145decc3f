#!/bin/sh
# man_from_help.sh PROGRAM NAME SUMMARY VERSION SEE_ALSO OUT.1.gz: the manual page of PROGRAM
# made from its --help text (help_to_roff.awk), compressed as Debian wants it (no name, no
# time stamp).
set -eu
here=$(dirname "$0")
help=$("$1" --help)
printf '%s\n' "$help" |
    awk -v name="$2" -v summary="$3" -v version="$4" -v see_also="$5" \
        -f "$here/help_to_roff.awk" > "$6.roff"
gzip -9nc "$6.roff" > "$6.tmp"
mv "$6.tmp" "$6"
rm -f "$6.roff"
