#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/ (or $TOLIP_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Let ccache share results between clones of the repository on the same machine.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# Sources compile against precompiled headers; ccache caches such compilations only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

BUILD_DIR=${TOLIP_BUILD_DIR:-build}
GENERATOR=()
if command -v ninja >/dev/null 2>&1; then
    GENERATOR=(-G Ninja)
fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --parallel "${TOLIP_JOBS:-2}"
