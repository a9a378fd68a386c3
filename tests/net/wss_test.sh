#!/usr/bin/env bash
# wss:// behind a TLS front, as a public server runs (docs/online.md): two headless clients
# play a whole match through a TLS-terminating relay to parvona-server, trusting its
# certificate through SSL_CERT_FILE; without that trust the client refuses the connection.
# usage: wss_test.sh SERVER BOT   (exit 77: no python3 or openssl here, skipped)
set -euo pipefail
server_bin=$1 bot_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null && command -v openssl >/dev/null || { echo "wss_test: needs python3 and openssl"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  # The server (first) on SIGINT ends at once, with no drain; the rest ignore SIGINT in the background.
  [ ${#pids[@]} -gt 0 ] && kill -INT "${pids[0]}" 2>/dev/null || true
  for p in "${pids[@]:1}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "wss_test: $*" >&2
  echo "--- server" >&2; cat "$work/server.log" >&2 || true
  echo "--- front" >&2; cat "$work/front.log" >&2 || true
  exit 1
}

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" >/dev/null 2>&1 ||
  fail "openssl could not make a certificate"

port=$((20000 + ($$ * 7) % 20000))
front=$((port + 1))
"$server_bin" --port "$port" >"$work/server.log" 2>&1 &
pids+=($!)
python3 "$here/tls_front.py" "$work/cert.pem" "$work/key.pem" "$front" "$port" 200 >"$work/front.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  grep -q "listening on" "$work/server.log" 2>/dev/null && grep -q "listening on" "$work/front.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "listening on" "$work/front.log" || fail "the TLS front did not start"

# Trusted: a whole match, the server's hashes agreeing with both clients'.
SSL_CERT_FILE="$work/cert.pem" timeout 180 "$bot_bin" --server "wss://127.0.0.1:$front/" --matches 1 --speed 10 \
  --seconds 150 >"$work/bot.log" 2>&1 || { cat "$work/bot.log" >&2; fail "the clients failed over wss"; }
grep -q "match 1 over" "$work/server.log" || fail "no match ended over wss"
grep -q "hash mismatches 0+0" "$work/server.log" || fail "hash mismatches over wss"
echo "wss_test: $(grep -o 'match 1 over[^;]*' "$work/server.log" | head -n 1) through the TLS front"

# Untrusted: the client refuses the certificate and never reaches the server.
before=$(grep -c "created by" "$work/server.log" || true)
if timeout 60 "$bot_bin" --server "wss://127.0.0.1:$front/" --matches 1 --speed 5 --seconds 5 >"$work/bot2.log" 2>&1; then
  fail "a client accepted a certificate it has no reason to trust"
fi
after=$(grep -c "created by" "$work/server.log" || true)
[ "$before" = "$after" ] || fail "a client that should have refused the certificate made a room"
echo "wss_test: an untrusted certificate is refused"
