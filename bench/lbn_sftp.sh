#!/usr/bin/env bash
# Upload throughput of the front-panel upgrade transport against scp of the same 50 MB file to
# the same throw-away sshd on 127.0.0.1, in the same run (ratio), and the longest gap of the
# event loop meanwhile. Needs root (the sshd gets a throw-away user).
#   bench/lbn_sftp.sh [BUILD_DIR] [MB]
set -euo pipefail
BUILD=${1:-build}
MB=${2:-50}
cmake --build "$BUILD" -j "${JOBS:-2}" --target n8sftpbench >/dev/null
"$BUILD/bench/n8sftpbench" "$MB"
