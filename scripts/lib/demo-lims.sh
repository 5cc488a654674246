# Sourced by scripts/demo and scripts/screenshots: starts a fresh demo LIMS and points the
# station at it without touching /etc.
#   start_demo_lims BUILD_DIR DEMO_DIR
# starts lims-sim with the demo data on a free loopback port (its pid is appended to the
# caller's array `pids`), writes odbcinst.ini, odbc.ini (DSN LIMSLINK_ODBC) and freetds.conf into
# DEMO_DIR, exports ODBCSYSINI / ODBCINI / FREETDSCONF and PCBENCH_CONFIG, and sets `port`.

start_demo_lims() {
  local bin=$1 demo=$2
  mkdir -p "$demo/runfiles"
  "$bin/sim/lims-sim" --db "$demo/lims.sqlite" --port 0 --print-port \
    --run-folder "$demo/runfiles/" --log-statements "$demo/statements.log" \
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
  cat > "$demo/odbc.ini" <<INI
[LIMSLINK_ODBC]
Driver = FreeTDS
Server = 127.0.0.1
Port = $port
TDS_Version = 7.4
ClientCharset = UTF-8
INI
  cat > "$demo/freetds.conf" <<INI
[global]
tds version = 7.4
INI
  cat > "$demo/pcbench.ini" <<INI
[paths]
images_folder = $bin/images
INI
  export ODBCSYSINI="$demo" ODBCINI="$demo/odbc.ini" FREETDSCONF="$demo/freetds.conf"
  export PCBENCH_CONFIG="$demo/pcbench.ini"
}

# Ends every process in `pids` and waits for it.
stop_pids() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
