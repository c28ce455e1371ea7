#!/usr/bin/env bash
# Builds the program and runs its main job on a demo user folder: the start-up steps for the current
# budget year (folders, year file, upgrades) on a demo school, then what the year file holds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
BUILD_DIR=${TOLIP_BUILD_DIR:-build}
DEMO_HOME=${TOLIP_HOME:-$PWD/.demo-home}
YEAR=${TOLIP_YEAR:-2023}
CLI="$BUILD_DIR/bin/tolip-cli --data-dir $DEMO_HOME --year $YEAR"

echo "== user folder: $DEMO_HOME"
if [ ! -f "$DEMO_HOME/DUMAClient$YEAR.db" ]; then
    echo "== a demo school (login: bendahara@sdn1contoh.sch.id, password tolip-demo)"
    mkdir -p "$DEMO_HOME"
    $CLI dev generate-school --items 80 --ledger-rows 3000 >/dev/null
fi
echo "== year file:"
$CLI year init "$YEAR"
echo "== upgrade:"
$CLI upgrade
echo "== what it holds:"
$CLI year show "$YEAR"
