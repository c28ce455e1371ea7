#!/usr/bin/env bash
# Builds the program and runs its main job on a demo user folder: the year file of the current
# budget year is made from the template (as the program's start does) and its content is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
BUILD_DIR=${TOLIP_BUILD_DIR:-build}
DEMO_HOME=${TOLIP_HOME:-$PWD/.demo-home}
CLI="$BUILD_DIR/bin/tolip-cli --data-dir $DEMO_HOME"

YEAR=${TOLIP_YEAR:-2023}
echo "== user folder: $DEMO_HOME"
echo "== year file:"
$CLI year init "$YEAR"
echo "== what it holds:"
$CLI year show "$YEAR"
