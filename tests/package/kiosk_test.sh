#!/bin/sh
# The kiosk session's restarts, on a clock of its own: pcbench, date, sleep, logger and xset are
# stand-ins on PATH. Each run of the stand-in pcbench takes the next line of a plan ("SECONDS
# STATUS"): it moves the clock on by SECONDS and ends with STATUS. The pauses the session
# sleeps are compared with the ones it should sleep.
#   kiosk_test.sh SESSION_SCRIPT
set -u
session=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pcbench-kiosk.XXXXXX")
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"
echo 1000 > "$work/clock"
: > "$work/runs"

cat > "$bin/date" <<STUB
#!/bin/sh
read now < "$work/clock"; echo "\$now"
STUB
cat > "$bin/sleep" <<STUB
#!/bin/sh
read now < "$work/clock"; echo \$((now + \$1)) > "$work/clock"; echo "\$1" >> "$work/slept"
STUB
cat > "$bin/pcbench" <<STUB
#!/bin/sh
read done 2>/dev/null < "$work/runs-done" || done=0
n=0
while read seconds status; do
  n=\$((n + 1))
  if [ \$n -gt \$done ]; then
    echo \$n > "$work/runs-done"
    read now < "$work/clock"; echo \$((now + seconds)) > "$work/clock"
    exit \$status
  fi
done < "$work/plan"
exit 0
STUB
printf '#!/bin/sh\n' > "$bin/logger"
printf '#!/bin/sh\n' > "$bin/xset"
chmod +x "$bin"/*

failures=0 passed=0
# run NAME EXPECTED_PAUSES PLAN...: the session over the plan sleeps exactly the pauses given.
run() {
  name=$1 expected=$2
  shift 2
  printf '%s\n' "$@" > "$work/plan"
  rm -f "$work/runs-done" "$work/slept"
  : > "$work/slept"
  PATH=$bin /bin/sh "$session"
  status=$?
  slept=$(while read s; do printf '%s ' "$s"; done < "$work/slept")
  if [ "$status" -eq 0 ] && [ "$slept" = "$expected" ]; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: slept '$slept', expected '$expected' (status $status)" >&2
    failures=$((failures + 1))
  fi
}

run "a clean exit ends the session at once" "" "5 0"
run "quick failures wait longer each time, at most 64 s" "2 4 8 16 32 64 64 " \
  "1 1" "1 1" "1 1" "1 1" "1 139" "1 1" "1 1" "3600 0"
run "a failure after a long run starts again at once, the next pause is 2 s again" "2 4 2 " \
  "1 1" "1 1" "4000 134" "1 1" "1 0"
run "a run of exactly 300 s still counts as quick" "2 4 " "1 1" "300 1" "301 1" "2 0"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
