#!/usr/bin/env bash
# Starts the Firebird server on this machine (loopback) for workstations that share a database,
# and makes sure the practice's database user exists. Safe to run again. Needs root.
set -euo pipefail

SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
PIDFILE=/run/firebird3.0/firebird.pid

if ! command -v /usr/sbin/fbguard >/dev/null; then
  echo "Brak serwera Firebird: uruchom najpierw scripts/install-deps.sh --tests" >&2
  exit 1
fi

server_listening() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

USER_SQL="CREATE OR ALTER USER VORTAN PASSWORD 'qelmur' USING PLUGIN Srp;
GRANT CREATE DATABASE TO USER VORTAN;
COMMIT;"

# The security database can only be changed while the server is down: stop it, add the user,
# start it again.
if server_listening || pidof fbguard >/dev/null; then
  start-stop-daemon --stop --quiet --oknodo --retry 10 --exec /usr/sbin/fbguard || true
  start-stop-daemon --stop --quiet --oknodo --retry 15 --exec /usr/sbin/firebird || true
fi
echo "$USER_SQL" | isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null
mkdir -p /run/firebird3.0 /tmp/firebird
chown firebird:firebird /run/firebird3.0 /tmp/firebird
rm -f "$PIDFILE"
start-stop-daemon --start --quiet --chuid firebird:firebird --pidfile "$PIDFILE" \
  --exec /usr/sbin/fbguard -- -daemon -forever -pidfile "$PIDFILE" || true
for _ in $(seq 1 50); do
  server_listening && break
  sleep 0.2
done
server_listening || { echo "Serwer Firebird nie wystartował" >&2; exit 1; }
echo "Serwer Firebird działa na 127.0.0.1:3050"
