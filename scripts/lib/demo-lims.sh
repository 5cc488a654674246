# Sourced by scripts/demo and scripts/screenshots: starts a fresh demo LIMS and points the
# station at it without touching /etc.
#   start_demo_lims BUILD_DIR DEMO_DIR
# makes a throwaway CA and a server certificate for localhost in DEMO_DIR/tls
# (scripts/lib/demo-tls.sh), starts lims-sim with the demo data on a free loopback port with
# that certificate and --require-encryption (its pid is appended to the caller's array
# `pids`) and with its particle counter, which answers each run file in DEMO_DIR/runfiles
# with a result file in DEMO_DIR/results after PCBENCH_DEMO_COUNTER_DELAY ms (default 3000),
# writes odbcinst.ini, odbc.ini (DSN LIMSLINK_ODBC) and freetds.conf into DEMO_DIR
# with FreeTDS requiring encryption and checking the certificate against the CA and the host
# name, writes the station's settings file there (the default resources/pcbench.ini with the
# demo's images folder and results folder, mode 600), exports ODBCSYSINI / ODBCINI /
# FREETDSCONF and PCBENCH_CONFIG, and sets `port`.
# PCBENCH_DEMO_CLEAR=1 runs the old road instead: no certificate, nothing encrypted.

start_demo_lims() {
  local bin=$1 demo=$2
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  mkdir -p "$demo/runfiles" "$demo/results"
  local tls=() encryption="encryption = off"
  if [ "${PCBENCH_DEMO_CLEAR:-0}" != 1 ]; then
    . "$(dirname "${BASH_SOURCE[0]}")/demo-tls.sh"
    make_tls_ca "$demo/tls"
    make_tls_server "$demo/tls" lims "DNS:localhost,IP:127.0.0.1"
    tls=(--tls-cert "$demo/tls/lims.pem" --tls-key "$demo/tls/lims.key" --require-encryption)
    encryption="encryption = require
ca file = $demo/tls/ca.pem
check certificate hostname = yes"
  fi
  "$bin/sim/lims-sim" --db "$demo/lims.sqlite" --port 0 --print-port \
    --run-folder "$demo/runfiles/" --password-file "$here/../../packaging/sim/password" \
    --log-statements "$demo/statements.log" "${tls[@]}" \
    --results-folder "$demo/results/" --counter-delay "${PCBENCH_DEMO_COUNTER_DELAY:-3000}" \
    > "$demo/lims-sim.port" 2> "$demo/lims-sim.err" &
  pids+=($!)
  local _
  for _ in $(seq 100); do
    [ -s "$demo/lims-sim.port" ] && break
    sleep 0.1
  done
  port=$(head -n 1 "$demo/lims-sim.port" 2>/dev/null || true)
  if [ -z "$port" ]; then
    echo "lims-sim did not start:" >&2
    cat "$demo/lims-sim.err" >&2
    return 1
  fi

  local driver
  driver=$(find /usr/lib -name libtdsodbc.so 2>/dev/null | head -n 1)
  cat > "$demo/odbcinst.ini" <<INI
[FreeTDS]
Description = FreeTDS ODBC driver
Driver = $driver
INI
  # The DSN names a freetds.conf entry, which holds the address and the encryption settings.
  cat > "$demo/odbc.ini" <<INI
[LIMSLINK_ODBC]
Driver = FreeTDS
Servername = demo_lims
TDS_Version = 7.4
ClientCharset = UTF-8
INI
  cat > "$demo/freetds.conf" <<INI
[global]
tds version = 7.4

[demo_lims]
host = localhost
port = $port
tds version = 7.4
client charset = UTF-8
$encryption
INI
  # The station's settings: the installed default file (its LIMS login), the demo's images and
  # the counter's results folder ([results] folder, set where the file has it, else added).
  # The file holds a password, so only its owner may read it.
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  (
    umask 077
    sed "s|^images_folder *=.*|images_folder = $bin/images|" "$root/resources/pcbench.ini" |
      awk -v folder="$demo/results" '
        /^\[/ { if (inResults && !done) { print "folder = " folder; done = 1 }
                inResults = ($0 == "[results]") }
        inResults && /^folder *=/ { print "folder = " folder; done = 1; next }
        { print }
        END { if (!done) { if (!inResults) print "\n[results]"; print "folder = " folder } }' \
      > "$demo/pcbench.ini"
  )
  export ODBCSYSINI="$demo" ODBCINI="$demo/odbc.ini" FREETDSCONF="$demo/freetds.conf"
  export PCBENCH_CONFIG="$demo/pcbench.ini"
}

# Ends every process in `pids` and waits for it.
stop_pids() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
