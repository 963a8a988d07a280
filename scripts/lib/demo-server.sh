# Sourced by scripts/demo and scripts/demo-walkthrough.
# start_demo_server <build> <output folder>: the bundled CRM server on https://127.0.0.1:8443 with
# the build's certificate, signing key and demo installer; sets server_pid. Fails after 10 s.
start_demo_server() {
  local build=$1 out=$2
  "$(dirname "${BASH_SOURCE[0]}")/../certs" "$build/demo/ca" "$build/demo/certs"
  mkdir -p "$out"
  "$build/tools/demo-server/travalto-demo-server" --port 8443 \
    --cert "$build/demo/certs/cert.pem" --key "$build/demo/certs/key.pem" \
    --signing-key "$build/demo-key/minisign.key" \
    --installer "$build/tools/demo-server/demo-installer/travalto-demo-installer" \
    >"$out/server.out" 2>"$out/server.log" &
  server_pid=$!
  local deadline=$((SECONDS + 10))
  until grep -q '^listening on' "$out/server.out" 2>/dev/null; do
    if ((SECONDS >= deadline)) || ! kill -0 "$server_pid" 2>/dev/null; then
      echo "the demo server did not start; see $out/server.log" >&2
      return 1
    fi
    sleep 0.1
  done
}
