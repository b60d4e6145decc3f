#!/bin/sh
# Example install step of a front-panel upgrade: moves the staged files into place.
set -e
stage=/tmp/n8gui-stage
dest=/tmp/n8gui
mkdir -p "$dest"
cp "$stage/VERSION" "$dest/VERSION"
cp "$stage/splash.bin" "$dest/splash.bin"
echo "installed $(cat "$dest/VERSION")"
