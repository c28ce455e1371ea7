#!/usr/bin/env bash
# Builds everything and runs every test (headless, offline).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
BUILD_DIR=${TOLIP_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${TOLIP_JOBS:-2}"
