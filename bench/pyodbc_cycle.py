#!/usr/bin/env python3
"""The peer of the gateway figure: one connect / one-row statement / read / close cycle in
pyodbc through the same DSN, timed in-process with time.perf_counter.

Serve mode (default): reads a count N per line on stdin, runs N cycles and answers the
seconds they took and the CPU seconds of this process (time.process_time), one line; bench_gateway drives it so both are measured side by side.
--iterations N: runs N cycles and prints the median seconds of one cycle.
"""
import os
import statistics
import sys
import time

try:
    import pyodbc
except ImportError:
    sys.exit("pyodbc_cycle.py: no pyodbc for %s (install python3-pyodbc)" % sys.executable)

STATEMENT = ("select BATCHFILE_LOCATION = "
             "labrack.dbo.get_batchfile_directory('PC002', 'PrtCount')")


def cycle(cs):
    conn = pyodbc.connect(cs, autocommit=True)  # the gateway runs with autocommit on, too
    cur = conn.cursor()
    cur.execute(STATEMENT)
    row = cur.fetchone()
    value = row[0]
    cur.close()
    conn.close()
    return value


def main():
    pyodbc.pooling = False  # a new connection per cycle, as the gateway does
    cs = os.environ["PCBENCH_BENCH_CS"]
    if len(sys.argv) == 3 and sys.argv[1] == "--iterations":
        samples = []
        for _ in range(int(sys.argv[2])):
            t0 = time.perf_counter()
            cycle(cs)
            samples.append(time.perf_counter() - t0)
        print(statistics.median(samples))
        return
    for line in sys.stdin:
        n = int(line)
        c0 = time.process_time()
        t0 = time.perf_counter()
        for _ in range(n):
            cycle(cs)
        t1 = time.perf_counter()
        print(t1 - t0, time.process_time() - c0, flush=True)


if __name__ == "__main__":
    main()
