#!/usr/bin/env bash
# Builds everything, starts tolip-devserver with its demo schools on 127.0.0.1:56869 and then the program in
# developer mode.
#
#   bash scripts/run.sh           a new installation: an empty user folder (.demo-fresh/, emptied on every run)
#                                 and a new server store; the program opens "Registrasi TOLIP" (the first
#                                 configuration): type NPSN 20301234, any e-mail address, a password of at least
#                                 8 characters twice, a name and a phone number, then "Registrasi". The program
#                                 registers the demo school SD Negeri 1 Contoh, logs in, opens the dashboard and
#                                 runs the full synchronisation.
#   bash scripts/run.sh --ready   the ready-made demo instead: a configured year file of the demo school for the
#                                 current year with its plans and cash book (.demo-home/, kept between runs); log in with
#                                 bendahara@sdn1contoh.sch.id / tolip-demo.
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=fresh
if [ "${1:-}" = "--ready" ]; then
    MODE=ready
elif [ -n "${1:-}" ]; then
    echo "usage: bash scripts/run.sh [--ready]" >&2
    exit 2
fi

bash scripts/build.sh
BUILD_DIR=${TOLIP_BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/bin"
# The program starts in the current budget year; the ready-made demo is a file of that year.
YEAR=$(date +%Y)
EMAIL=bendahara@sdn1contoh.sch.id
PASSWORD=tolip-demo
if [ "$MODE" = fresh ]; then
    DEMO_HOME=${TOLIP_HOME:-$PWD/.demo-fresh}
    SERVER_DATA=${TOLIP_DEVSERVER_DATA:-$PWD/.demo-fresh-server}
    # A new installation every time: the registration needs a school without an active user on the server.
    rm -rf "$DEMO_HOME" "$SERVER_DATA"
else
    DEMO_HOME=${TOLIP_HOME:-$PWD/.demo-home}
    SERVER_DATA=${TOLIP_DEVSERVER_DATA:-$PWD/.demo-devserver}
fi
export TOLIP_HOME="$DEMO_HOME"
CLI="$BIN/tolip-cli --data-dir $DEMO_HOME --year $YEAR"
SERVER="$BIN/tolip-devserver --data $SERVER_DATA"

mkdir -p "$DEMO_HOME" "$SERVER_DATA"
if [ "$MODE" = ready ] && [ ! -f "$DEMO_HOME/DUMAClient$YEAR.db" ]; then
    echo "== a demo year file of SD Negeri 1 Contoh in $DEMO_HOME"
    $CLI dev generate-school --items 80 --ledger-rows 3000 >/dev/null
    # The school account's password lives in the (encrypted) year file, as after a first configuration.
    $CLI config set password_akun_sekolah "$PASSWORD" >/dev/null
    # Work papers in several states: the data download found additional funds, and BOS Daerah has a shift
    # waiting for its approval (BOS Reguler is approved with a shift, Lainnya has none yet).
    $CLI config set bos_tambahan ok >/dev/null
    $CLI budget shift --source 3 >/dev/null
fi
$CLI config set App/DevMode 1 >/dev/null

SERVER_PID=
stop_server() {
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
}
trap stop_server EXIT
if curl -fsS --max-time 2 http://127.0.0.1:56869/api/utils/infoconnection >/dev/null 2>&1; then
    if [ "$MODE" = fresh ]; then
        echo "== another tolip-devserver answers on 127.0.0.1:56869: stop it first (a new installation needs a" >&2
        echo "   new server store), or run bash scripts/run.sh --ready" >&2
        exit 1
    fi
    echo "== tolip-devserver already answers on 127.0.0.1:56869"
else
    echo "== tolip-devserver on 127.0.0.1:56869 (store: $SERVER_DATA)"
    $SERVER --seed demo >"$SERVER_DATA/server.out" 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 1 50); do
        curl -fsS --max-time 1 http://127.0.0.1:56869/api/utils/infoconnection >/dev/null 2>&1 && break
        sleep 0.2
    done
fi
if [ "$MODE" = ready ]; then
    # The demo user exists on the server too, with the id of the year file, so that the server features work.
    if ! $SERVER admin schools 2>/dev/null | grep -q "$EMAIL"; then
        USER_ID=$(printf '%s\n' "$PASSWORD" | $CLI login "$EMAIL")
        USER_GUID=$($CLI id to-guid "$USER_ID" | tr -d '{}' | tr 'A-Z' 'a-z')
        printf '%s\n' "$PASSWORD" | $SERVER admin user add --npsn 20301234 --email "$EMAIL" --name "Bendahara Demo" \
            --id "$USER_GUID" --password-stdin >/dev/null
    fi
    echo "== login: $EMAIL, password $PASSWORD (developer mode; config.ini App/DevMode=1)"
else
    echo "== first configuration: NPSN 20301234, any e-mail address, a password of 8 characters or more (twice),"
    echo "   a name and a phone number, then \"Registrasi\" (developer mode; config.ini App/DevMode=1)"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    echo "== no display: the program needs one. Run it under a virtual display, for example:"
    echo "     sudo apt-get install -y xvfb && xvfb-run -a -s '-screen 0 1366x768x24' bash scripts/run.sh"
    echo "   or on a desktop session: bash scripts/run.sh"
    echo "== start check without a display (offscreen):"
    QT_QPA_PLATFORM=offscreen TOLIP_STARTUP_REPORT=1 "$BIN/tolip" 2>&1 | grep -E "login panel|first configuration" || true
    exit 0
fi
"$BIN/tolip"
