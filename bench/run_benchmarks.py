#!/usr/bin/env python3
"""Runs every benchmark of pcbench side by side with its floor or peer and prints the table.

Started by scripts/bench after the release build. Starts two lims-sim processes on loopback
(port 0, --print-port): the demo store and a big store (bench/seed_big.py: 100,000 samples on
5,000 racks), writes a private ODBC set-up (odbcinst.ini, odbc.ini, freetds.conf) into the run
folder and points ODBCSYSINI/ODBCINI/FREETDSCONF at it, then runs the benchmark programs with
the connection strings in PCBENCH_BENCH_CS / PCBENCH_BENCH_BIG_CS. Every figure is the median
of several repetitions measured in the same run as its floor; the spread is min..max.
The table is printed and written to docs/benchmarks.md.
"""
import argparse
import datetime
import glob
import json
import os
import pathlib
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
LOGIN, PASSWORD = "labclient", "rb2716qm"  # the simulator's default login (not a secret)

children = []


def cleanup(*_):
    for p in children:
        if p.poll() is None:
            p.terminate()
    for p in children:
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def on_signal(signum, _frame):
    cleanup()
    sys.exit(128 + signum)


def read_line(proc, seconds):
    """The next line of the child's stdout, or "" when none comes within the time."""
    import selectors
    sel = selectors.DefaultSelector()
    sel.register(proc.stdout, selectors.EVENT_READ)
    try:
        if not sel.select(timeout=seconds):
            return ""
        return proc.stdout.readline()
    finally:
        sel.close()


def find_tds_driver():
    for p in ["/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/odbc/libtdsodbc.so",
              "/usr/local/lib/libtdsodbc.so", "/usr/lib64/libtdsodbc.so"]:
        if os.path.exists(p):
            return p
    found = glob.glob("/usr/lib/*/odbc/libtdsodbc.so*")
    if not found:
        sys.exit("the FreeTDS ODBC driver libtdsodbc.so is not installed")
    return found[0]


class Sim:
    """A lims-sim on a free loopback port; stopped by cleanup()."""

    def __init__(self, exe, folder, seed=None, tls=None, port=0, log=None, require=True):
        folder.mkdir(parents=True, exist_ok=True)
        db = folder / "lims.db"
        for f in folder.glob("lims.db*"):
            f.unlink()
        run = folder / "run"
        run.mkdir(exist_ok=True)
        args = [str(exe), "--db", str(db), "--port", str(port), "--print-port", "--run-folder",
                str(run) + "/"]
        if log:
            args += ["--log-statements", str(log)]
        if seed:
            args += ["--seed", str(seed)]
        if tls:
            args += ["--tls-cert", str(tls / "lims.pem"), "--tls-key", str(tls / "lims.key")]
            if require:
                args.append("--require-encryption")
        err = open(folder / "sim.stderr", "w")
        env = dict(os.environ)
        env["LIMSSIM_PASSWORD"] = (ROOT / "packaging/sim/password").read_text().splitlines()[0]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=err, env=env,
                                     text=True)
        children.append(self.proc)
        line = read_line(self.proc, 120)  # the simulator prints its port once listening
        if not line.strip().isdigit():
            cleanup()
            sys.exit("lims-sim did not start: " + (folder / "sim.stderr").read_text())
        self.port = int(line)
        self.folder = folder
        self.log = log

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def make_certificates(folder):
    """A throwaway CA and a server certificate for localhost (scripts/lib/demo-tls.sh)."""
    subprocess.run(["bash", "-c", '. "$0" && make_tls_ca "$1" && make_tls_server "$1" lims '
                    'DNS:localhost,IP:127.0.0.1', str(ROOT / "scripts" / "lib" / "demo-tls.sh"),
                    str(folder)], check=True)
    return folder


def write_odbc(folder, dsns, encrypted=None):
    """DSNs by name and port; `encrypted` maps more DSN names to (port, CA file): those
    name a freetds.conf entry that requires encryption and checks the certificate."""
    (folder / "odbcinst.ini").write_text(
        "[ODBC]\nPooling = No\n\n[FreeTDS]\nDescription = FreeTDS\nDriver = %s\n"
        % find_tds_driver())
    text = ""
    for name, port in dsns.items():
        text += ("[%s]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = %d\nTDS_Version = 7.4\n"
                 "ClientCharset = UTF-8\n\n" % (name, port))
    conf = "[global]\n\ttds version = 7.4\n\tclient charset = UTF-8\n"
    for name, (port, ca) in (encrypted or {}).items():
        text += ("[%s]\nDriver = FreeTDS\nServername = %s_entry\nTDS_Version = 7.4\n"
                 "ClientCharset = UTF-8\n\n" % (name, name))
        conf += ("\n[%s_entry]\n\thost = localhost\n\tport = %d\n\ttds version = 7.4\n"
                 "\tclient charset = UTF-8\n\tencryption = require\n\tca file = %s\n"
                 "\tcheck certificate hostname = yes\n" % (name, port, ca))
    (folder / "odbc.ini").write_text(text)
    (folder / "freetds.conf").write_text(conf)
    os.environ["ODBCSYSINI"] = str(folder)
    os.environ["ODBCINI"] = str(folder / "odbc.ini")
    os.environ["FREETDSCONF"] = str(folder / "freetds.conf")


def dsn(name):
    return "DSN=%s;UID=%s;PWD=%s;" % (name, LOGIN, PASSWORD)


def fill_batch(db):
    """Fills the demo's open batch to 104 rows: blanks on 6..102 and 104 (103 stays free)."""
    import sqlite3
    con = sqlite3.connect(str(db), timeout=10)
    with con:
        for pos in list(range(6, 103)) + [104]:
            con.execute(
                "INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, extra,"
                " extra_1, emp_num, placed_at) VALUES (2, ?, 'BLANK', 'BLANK', '', ?, 417,"
                " datetime('now'))", (pos, "%d,BLANK,1,1,15" % pos))
    con.close()


# ---- Google Benchmark programs ---------------------------------------------------------

def run_gbench(exe, reps, min_time, extra=(), env=None):
    """Runs a Google Benchmark program with interleaved repetitions; returns
    {name: [per-repetition entries]}."""
    out = subprocess.run(
        [str(exe), "--benchmark_format=json", "--benchmark_repetitions=%d" % reps,
         "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=%g" % min_time,
         *extra],
        check=False, capture_output=True, text=True, env=env, timeout=300)
    if out.returncode != 0:
        print(out.stderr[-3000:], file=sys.stderr)
        raise RuntimeError("%s failed (%d)" % (exe, out.returncode))
    data = json.loads(out.stdout)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            print(out.stderr[-3000:], file=sys.stderr)
            raise RuntimeError("%s: %s" % (b["name"], b.get("error_message")))
        name = b.get("run_name", b["name"])
        runs.setdefault(name, []).append(b)
    return runs


def to_ms(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def times_ms(runs, name):
    for key, entries in runs.items():
        if key == name or key.startswith(name + "/"):
            return [to_ms(e) for e in entries]
    raise KeyError(name)


def runs_of(runs, name):
    for key, entries in runs.items():
        if key == name or key.startswith(name + "/"):
            return entries
    raise KeyError(name)


def rates(runs, name):
    for key, entries in runs.items():
        if key == name or key.startswith(name + "/"):
            return [e["items_per_second"] for e in entries]
    raise KeyError(name)


# ---- the table -------------------------------------------------------------------------

class Figure:
    def __init__(self, area, what, unit, samples, floor_what, floor_samples, goal_text, met,
                 ratio_of=None, note="", cpu="-"):
        self.area, self.what, self.unit = area, what, unit
        self.samples, self.floor_what, self.floor_samples = samples, floor_what, floor_samples
        self.goal_text, self.met_fn, self.note = goal_text, met, note
        self.ratio_of = ratio_of  # "figure/floor" by default
        self.cpu = cpu  # CPU per operation, where measured

    @property
    def median(self):
        return statistics.median(self.samples)

    @property
    def floor_median(self):
        return statistics.median(self.floor_samples) if self.floor_samples else None

    @property
    def ratio(self):
        if self.floor_median:
            return self.median / self.floor_median
        return None

    def met(self):
        return self.met_fn(self)


def fmt(v, unit):
    if v is None:
        return "-"
    if unit == "/s":
        return "%.0f/s" % v
    if unit == "MiB":
        return "%.1f MiB" % v
    if unit == "ms" and v < 1:
        return "%.3f ms" % v
    return "%.2f %s" % (v, unit) if v < 100 else "%.0f %s" % (v, unit)


def row(f):
    spread = "%s..%s" % (fmt(min(f.samples), f.unit), fmt(max(f.samples), f.unit))
    floor = "%s: %s" % (f.floor_what, fmt(f.floor_median, f.unit)) if f.floor_samples else "-"
    ratio = "%.2fx" % f.ratio if f.ratio is not None else "-"
    met = f.met()
    verdict = "-" if met is None else ("met" if met else "**missed**")
    return [f.area, f.what, fmt(f.median, f.unit), spread, str(len(f.samples)), floor, ratio,
            f.goal_text, verdict, f.cpu]


HEAD = ["area", "figure", "median", "spread (min..max)", "runs", "floor / peer (median)",
        "ratio", "goal", "goal met", "CPU per op (median)"]


def cpu_text(runs, name):
    """Client CPU (Google Benchmark's cpu_time) and the simulator's CPU per operation."""
    for key, entries in runs.items():
        if key == name or key.startswith(name + "/"):
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entries[0].get("time_unit",
                                                                             "ns")]
            client = statistics.median(e["cpu_time"] * scale for e in entries)
            sims = [e["sim_cpu_ms"] for e in entries if "sim_cpu_ms" in e]
            peers = [e["peer_cpu_ms"] for e in entries if "peer_cpu_ms" in e]
            if peers:
                return "python3 %.3f ms" % statistics.median(peers)
            text = "client %.3f ms" % client
            if sims:
                text += " + lims-sim %.3f ms" % statistics.median(sims)
            return text
    return "-"


def markdown(figures):
    lines = ["| " + " | ".join(HEAD) + " |", "|" + "---|" * len(HEAD)]
    for f in figures:
        lines.append("| " + " | ".join(row(f)) + " |")
    return "\n".join(lines)


def plain(figures):
    rows = [HEAD] + [row(f) for f in figures]
    widths = [max(len(r[i]) for r in rows) for i in range(len(HEAD))]
    return "\n".join("  ".join(c.ljust(w) for c, w in zip(r, widths)) for r in rows)


# ---- sections --------------------------------------------------------------------------

def section_sim(build, reps, min_time):
    runs = run_gbench(build / "bench" / "bench_sim", reps, min_time)
    cycle = times_ms(runs, "sim/connect_cycle")
    encrypted = times_ms(runs, "sim/connect_cycle_encrypted")
    tcp = times_ms(runs, "floor/tcp_cycle")
    st16 = rates(runs, "sim/statements_16")
    tcp16 = rates(runs, "floor/tcp_requests_16")
    racks = times_ms(runs, "sim/outstanding_racks_5000")
    onerow = times_ms(runs, "sim/one_row_big_store")
    quiet = times_ms(runs, "sim/racks_beside_password_checks/0")

    def check_text(length):
        entries = runs_of(runs, "sim/racks_beside_password_checks/%d" % length)
        ms = [e["check_ms"] for e in entries if "check_ms" in e]
        return "one check: %.2f ms" % statistics.median(ms) if ms else "-"

    fairness = [
        Figure("lims-sim", "rack list (demo store) on one connection while another checks "
               "%s-character passwords without pause" % ("{:,}".format(n)), "ms",
               times_ms(runs, "sim/racks_beside_password_checks/%d" % n),
               "same statement, no checks", quiet, "<= 5 ms", lambda f: f.median <= 5,
               cpu=check_text(n))
        for n in (128, 4000)]
    return [
        Figure("lims-sim", "connect + one-row statement + disconnect (C ODBC client)", "ms",
               cycle, "loopback TCP connect+request+close", tcp, "<= 0.5 ms",
               lambda f: f.median <= 0.5, cpu=cpu_text(runs, "sim/connect_cycle")),
        Figure("lims-sim", "the same cycle encrypted: TLS 1.2 for the whole connection, "
               "certificate checked against the CA (the price of TLS per statement)", "ms",
               encrypted, "the same cycle unencrypted", cycle, "-", lambda f: None,
               cpu=cpu_text(runs, "sim/connect_cycle_encrypted")),
        Figure("lims-sim", "one-row statements over 16 persistent connections", "/s", st16,
               "loopback TCP requests, 16 connections", tcp16, ">= 5,000/s",
               lambda f: f.median >= 5000),
        Figure("lims-sim", "exec labrack.dbo.outstanding_racks (5,000 racks, 100,000 samples)",
               "ms", racks, "one-row statement, same store", onerow, "<= 20 ms",
               lambda f: f.median <= 20, cpu=cpu_text(runs, "sim/outstanding_racks_5000")),
    ] + fairness


def section_gateway(build, reps, min_time):
    runs = run_gbench(build / "bench" / "bench_gateway", reps, min_time)
    gw = times_ms(runs, "gateway/run_sql_cycle")
    py = times_ms(runs, "peer/pyodbc_cycle")
    c = times_ms(runs, "floor/c_odbc_cycle")
    return [
        Figure("gateway", "Gateway::Run_SQL cycle on the ODBC driver (connect, one row, read, "
               "close)", "ms", gw, "pyodbc, same cycle and DSN", py, "<= 0.7x pyodbc",
               lambda f: f.ratio <= 0.7, cpu=cpu_text(runs, "gateway/run_sql_cycle")),
        Figure("gateway", "the same Gateway::Run_SQL cycle, client CPU", "ms",
               [e["cpu_time"] / 1000.0 for e in runs_of(runs, "gateway/run_sql_cycle")],
               "pyodbc's process CPU, same cycle",
               [e["peer_cpu_ms"] for e in runs_of(runs, "peer/pyodbc_cycle")],
               "<= 0.7x pyodbc", lambda f: f.ratio <= 0.7),
        Figure("gateway", "the same Gateway::Run_SQL cycle", "ms", gw,
               "plain C ODBC client, same cycle", c, "<= 1.1x", lambda f: f.ratio <= 1.1,
               cpu="C client: " + cpu_text(runs, "floor/c_odbc_cycle")),
        Figure("gateway", "the same Gateway::Run_SQL cycle, process CPU", "ms",
               [e["cpu_time"] / 1000.0 for e in runs_of(runs, "gateway/run_sql_cycle")],
               "plain C ODBC client's CPU, same cycle",
               [e["cpu_time"] / 1000.0 for e in runs_of(runs, "floor/c_odbc_cycle")],
               "<= 1.1x", lambda f: f.ratio <= 1.1),
    ]


def section_results(build, reps, min_time):
    runs = run_gbench(build / "bench" / "bench_results", reps, min_time)
    floor = times_ms(runs, "floor/csv_lines")
    return [
        Figure("result file", "104 vials x 3 repeats read, coded by ISO 4406 and matched to the "
               "batch", "ms", times_ms(runs, "results/read_code_match"),
               "the same file read as plain CSV lines", floor, "<= 3x and <= 20 ms",
               lambda f: f.ratio <= 3 and f.median <= 20,
               cpu=cpu_text(runs, "results/read_code_match")),
    ]


def section_ui(build, reps, min_time):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
    runs = run_gbench(build / "bench" / "bench_ui", reps, min_time, env=env)
    figs = []
    search = {n: times_ms(runs, "ui/search_window/%d" % n) for n in (50, 500, 5000)}
    floor = {n: times_ms(runs, "floor/list_window/%d" % n) for n in (50, 500, 5000)}
    for n in (50, 500, 5000):
        goal, met = ("<= 150 ms", lambda f: f.median <= 150) if n == 5000 else ("-", lambda f: None)
        figs.append(Figure("search window", "opened on %d outstanding racks (load, show, paint)"
                           % n, "ms", search[n], "list dialog of %d texts" % n, floor[n], goal,
                           met))
    # Linear cost: the cost per rack between 500 and 5,000 against that between 50 and 500.
    per_rack_hi = (statistics.median(search[5000]) - statistics.median(search[500])) / 4500
    per_rack_lo = (statistics.median(search[500]) - statistics.median(search[50])) / 450
    figs.append(Figure("search window", "cost per rack, 500..5,000 racks (50..500 as floor)",
                       "ms", [per_rack_hi], "per rack, 50..500", [per_rack_lo],
                       "linear (ratio near 1)", lambda f: None))
    figs.append(Figure("rack window", "load a rack from the LIMS and draw it", "ms",
                       times_ms(runs, "ui/rack_load_draw"), "as many plain labels re-texted",
                       times_ms(runs, "floor/rack_widgets"), "-", lambda f: None))
    labels = times_ms(runs, "floor/labels_104_modal")
    figs.append(Figure("batch window", "touch on a READY position to the batch window painted",
                       "ms", times_ms(runs, "ui/touch_to_batch"), "104 plain labels, modal",
                       labels, "<= 2x", lambda f: f.ratio <= 2))
    figs.append(Figure("batch window", "opened from the batch button (104 rows, painted)", "ms",
                       times_ms(runs, "ui/batch_window_open"), "104 plain labels, modal", labels,
                       "<= 2x", lambda f: f.ratio <= 2))
    figs.append(Figure("batch window", "reload after an edit (pre-dilution OK to painted)", "ms",
                       times_ms(runs, "ui/batch_reload_after_edit"), "104 plain labels, modal",
                       labels, "<= 2x", lambda f: f.ratio <= 2))
    figs.append(Figure("results window",
                       "touch on a result file to the results window painted (104 places)", "ms",
                       times_ms(runs, "ui/results_window_open"),
                       "a full-screen list of 104 plain rows, modal",
                       times_ms(runs, "floor/rows_104_modal"), "<= 2x",
                       lambda f: f.ratio <= 2))
    figs.append(Figure("batch window", "of an opening: its two LIMS statements (look-up, 104 rows)",
                       "ms", times_ms(runs, "ui/batch_lims_statements"), "104 plain labels, modal",
                       labels, "-", lambda f: None))
    return figs


def section_settings(build, reps, min_time):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
    runs = run_gbench(build / "bench" / "bench_settings", reps, min_time, env=env)
    floor = times_ms(runs, "floor/read_split")
    figs = [
        Figure("settings", "largest file (64 KiB) of junk lines: read, checked, alert text",
               "ms", times_ms(runs, "settings/load/junk_lines"), "read and split into lines",
               floor, "<= 100 ms", lambda f: f.median <= 100,
               cpu=cpu_text(runs, "settings/load/junk_lines")),
        Figure("settings", "largest file (64 KiB) of unknown keys: read, checked, alert text",
               "ms", times_ms(runs, "settings/load/unknown_keys"), "read and split into lines",
               floor, "<= 100 ms", lambda f: f.median <= 100,
               cpu=cpu_text(runs, "settings/load/unknown_keys")),
        Figure("settings", "the start-up alert of the junk file: made, fitted, shown, painted",
               "ms", times_ms(runs, "settings/alert/junk_lines"), "alert of one short text",
               times_ms(runs, "floor/alert/short"), "<= 200 ms", lambda f: f.median <= 200),
    ]
    return figs


def timed_process(exe, mode, env):
    """Starts the program, returns (ms until its "ready" line, VmHWM in MiB, its CPU ms)."""
    t0 = time.perf_counter()
    p = subprocess.Popen([str(exe), mode], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env, text=True)
    children.append(p)
    line = read_line(p, 60)
    ms = (time.perf_counter() - t0) * 1000
    try:
        p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    children.remove(p)
    if not line:
        raise RuntimeError("bench_station %s gave no report within 60 s" % mode)
    if not line.startswith("ready"):
        raise RuntimeError("bench_station %s: %s" % (mode, p.stderr.read()[-2000:]))
    words = line.split()
    return ms, int(words[1]) / 1024.0, float(words[2])


def section_station(build, reps, _min_time):
    exe = build / "bench" / "bench_station"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
    runs = max(reps, 5)
    bare_ms, start_ms, bare_cpu, start_cpu = [], [], [], []
    timed_process(exe, "bare", env)  # the libraries into the page cache
    timed_process(exe, "startup", env)
    for _ in range(runs):  # interleaved, so load on the machine falls on both alike
        ms, _, cpu = timed_process(exe, "bare", env)
        bare_ms.append(ms)
        bare_cpu.append(cpu)
        ms, _, cpu = timed_process(exe, "startup", env)
        start_ms.append(ms)
        start_cpu.append(cpu)
    return [
        Figure("start-up", "process start to the login window shown and idle", "ms", start_ms,
               "bare Qt program, one full-screen window", bare_ms, "<= 2.5x",
               lambda f: f.ratio <= 2.5,
               cpu="station %.0f ms, bare %.0f ms" % (statistics.median(start_cpu),
                                                      statistics.median(bare_cpu))),
        Figure("start-up", "the same, CPU of the process", "ms", start_cpu,
               "bare Qt program's CPU", bare_cpu, "<= 2.5x", lambda f: f.ratio <= 2.5),
    ]


def section_first(build, reps, _min_time):
    """Launch to the first window painted, under X11 (an Xvfb of its own)."""
    exe = build / "bench" / "bench_station"
    xvfb, display = start_xvfb()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display)
    runs = max(reps, 5)
    bare, first, bare_cpu, first_cpu = [], [], [], []
    try:
        timed_process(exe, "bare-first", env)  # the libraries into the page cache
        timed_process(exe, "first", env)
        for _ in range(runs):
            ms, _, cpu = timed_process(exe, "bare-first", env)
            bare.append(ms)
            bare_cpu.append(cpu)
            ms, _, cpu = timed_process(exe, "first", env)
            first.append(ms)
            first_cpu.append(cpu)
    finally:
        xvfb.terminate()
        xvfb.wait()
    return [Figure("start-up", "launch to the first picture painted, X11 (before any LIMS "
                   "statement)", "ms", first, "bare Qt program, full-screen window exposed and "
                   "painted", bare, "<= 300 ms and <= 2x",
                   lambda f: f.median <= 300 and f.ratio <= 2,
                   cpu="station %.0f ms, bare %.0f ms" % (statistics.median(first_cpu),
                                                          statistics.median(bare_cpu)))]


def start_xvfb():
    """An Xvfb of its own (1920x1080); returns (process, DISPLAY)."""
    display = next(n for n in range(90, 200) if not os.path.exists("/tmp/.X%d-lock" % n))
    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    children.append(xvfb)
    for _ in range(100):
        if os.path.exists("/tmp/.X11-unix/X%d" % display):
            break
        time.sleep(0.05)
    return xvfb, ":%d" % display


def window_rss(exe, env):
    """bench_station windows: VmRSS in MiB before the batch window's first opening, after its
    first closing and after the last."""
    out = subprocess.run([str(exe), "windows"], env=env, capture_output=True, text=True,
                         timeout=120)
    for line in out.stdout.splitlines():
        f = line.split()
        if f and f[0] == "rss":
            return [int(v) / 1024.0 for v in f[1:4]]
    raise RuntimeError("bench_station windows: " + out.stderr[-2000:])


def section_memory(build, reps, _min_time):
    """Peak memory over the scenario beside the bare program, offscreen and under X11, and
    resident memory across the batch window opened and closed again and again."""
    exe = build / "bench" / "bench_station"
    off = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    off.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
    xvfb, display = start_xvfb()
    x11 = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display)
    runs = max(reps, 5)
    figures = []
    try:
        for name, env in (("offscreen", off), ("X11", x11)):
            bare, scen, rss = [], [], []
            for _ in range(runs):
                bare.append(timed_process(exe, "bare", env)[1])
                scen.append(timed_process(exe, "scenario", env)[1])
                rss.append(window_rss(exe, env))
            figures.append(Figure(
                "memory", "peak (VmHWM): start-up, login, one placement, save to file, %s" % name,
                "MiB", scen, "bare Qt program, one full-screen window", bare, "<= 1.9x",
                lambda f: f.ratio <= 1.9))
            openings = os.environ.get("PCBENCH_BENCH_WINDOW_OPENINGS", "20")
            figures.append(Figure(
                "memory", "resident (VmRSS) after the batch window opened and closed %s times, "
                "%s" % (openings, name), "MiB", [r[2] for r in rss],
                "after its first closing", [r[1] for r in rss], "returns (ratio near 1)",
                lambda f: f.ratio <= 1.02,
                cpu="before the first opening %.1f MiB" % statistics.median(r[0] for r in rss)))
    finally:
        xvfb.terminate()
        xvfb.wait()
    return figures


# ---- opening one connection, setting by setting ---------------------------------------

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Browser:
    """Answers SQL Browser queries (UDP 127.0.0.1:1434) after one round trip's delay: every
    instance is on `port`. Counts the queries."""

    def __init__(self, port, rtt_s):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 1434))
        self.sock.settimeout(0.2)
        self.port, self.rtt, self.queries, self.stopping = port, rtt_s, 0, False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopping:
            try:
                data, peer = self.sock.recvfrom(2048)
            except socket.timeout:
                continue
            if not data or data[0] not in (3, 4):  # broadcast or one instance
                continue
            self.queries += 1
            time.sleep(self.rtt)
            body = ("ServerName;LIMS;InstanceName;LAB;IsClustered;No;Version;16.0.1000.6;tcp;%d;;"
                    % self.port).encode()
            self.sock.sendto(b"\x05" + len(body).to_bytes(2, "little") + body, peer)

    def stop(self):
        self.stopping = True
        self.thread.join()
        self.sock.close()


# (key, what, which lims-sim: "clear" has no certificate, "cert" has one (not required),
#  freetds.conf entry or None, connection string before UID/PWD)
CONNECT_SETTINGS = [
    ("clear", "the station's data source: address and port, TDS 7.4 (README), a LIMS without "
     "a certificate", "clear", None,
     "Driver=FreeTDS;Server=127.0.0.1;Port={port};TDS_Version=7.4;ClientCharset=UTF-8"),
    ("entry", "the same through a freetds.conf entry (Servername)", "clear",
     {"host": "127.0.0.1", "port": "{port}", "tds version": "7.4", "client charset": "UTF-8"},
     "Driver=FreeTDS;Servername=lims"),
    ("auto", "TDS_Version=auto (the [global] default of Debian's freetds.conf)", "clear", None,
     "Driver=FreeTDS;Server=127.0.0.1;Port={port};TDS_Version=auto;ClientCharset=UTF-8"),
    ("name", "a host name (localhost, from /etc/hosts) instead of the address", "clear", None,
     "Driver=FreeTDS;Server=localhost;Port={port};TDS_Version=7.4;ClientCharset=UTF-8"),
    ("instance", "an instance name instead of the port (SQL Browser on UDP 1434)", "clear",
     {"host": "127.0.0.1", "instance": "LAB", "tds version": "7.4", "client charset": "UTF-8"},
     "Driver=FreeTDS;Servername=lims"),
    ("textsize", "TextSize=64512 in the connection string", "clear", None,
     "Driver=FreeTDS;Server=127.0.0.1;Port={port};TDS_Version=7.4;ClientCharset=UTF-8;"
     "TextSize=64512"),
    ("request", "the station's data source against a LIMS with a certificate, as every SQL "
     "Server has (FreeTDS's default encryption = request: the login packet encrypted)", "cert",
     None, "Driver=FreeTDS;Server=127.0.0.1;Port={port};TDS_Version=7.4;ClientCharset=UTF-8"),
    ("off", "encryption = off against a LIMS with a certificate (nothing encrypted)", "cert",
     {"host": "127.0.0.1", "port": "{port}", "tds version": "7.4", "client charset": "UTF-8",
      "encryption": "off"}, "Driver=FreeTDS;Servername=lims"),
    ("require", "the encrypted link (README): encryption = require, the CA file, host name "
     "checked (TLS 1.2)", "cert",
     {"host": "127.0.0.1", "port": "{port}", "tds version": "7.4", "client charset": "UTF-8",
      "encryption": "require", "ca file": "{ca}", "check certificate hostname": "yes"},
     "Driver=FreeTDS;Servername=lims"),
]


def connect_run(build, work, sim, setting, reps, delay_ms, ca):
    """One setting: `reps` statements, each on its own connection through the relay."""
    key, _what, _which, entry, cs = setting
    relay_port = free_port()
    conf = work / ("freetds-%s.conf" % key)
    text = "[global]\n\ttds version = 7.4\n"
    if entry:
        text += "\n[lims]\n" + "".join(
            "\t%s = %s\n" % (k, v.format(port=relay_port, ca=ca)) for k, v in entry.items())
    conf.write_text(text)
    env = dict(os.environ, FREETDSCONF=str(conf), PCBENCH_BENCH_SIM_PORT=str(sim.port),
               PCBENCH_BENCH_RELAY_PORT=str(relay_port), PCBENCH_BENCH_DELAY_MS=str(delay_ms),
               PCBENCH_BENCH_CONNECT_REPS=str(reps),
               PCBENCH_BENCH_RELAY_CS=cs.replace("{port}", str(relay_port)) +
               ";UID=%s;PWD=%s;" % (LOGIN, PASSWORD))
    log = sim.log
    before = len(log.read_text().splitlines()) if log.exists() else 0
    browser = Browser(relay_port, 2 * delay_ms / 1000.0) if entry and "instance" in entry \
        else None
    try:
        out = subprocess.run([str(build / "bench" / "bench_station"), "connect"], env=env,
                             capture_output=True, text=True, timeout=120)
    finally:
        if browser:
            browser.stop()
    statements = log.read_text().splitlines()[before:] if log.exists() else []
    result = {"ms": [], "trips": [], "conns": [], "failed": 0, "said": "",
              "udp": browser.queries if browser else 0,
              "extra": sorted(set(l for l in statements if "get_batchfile_directory" not in l))}
    for line in out.stdout.splitlines():
        f = line.split()
        if f and f[0] == "connect":
            result["failed"] += f[2] != "ok"
            result["ms"].append(float(f[3]))
            result["conns"].append(int(f[4]))
            result["trips"].append(int(f[5]))
        elif f and f[0] == "said" and f[1] == "2":  # the second: the libraries are loaded
            result["said"] = line.split(" ", 2)[2]
    if not result["ms"]:
        raise RuntimeError("bench_station connect (%s): %s" % (key, out.stderr[-2000:]))
    return result


def section_connect(build, reps, _min_time):
    work = build / "bench-run" / "connect"
    work.mkdir(parents=True, exist_ok=True)
    tls = make_certificates(work / "tls")
    exe = build / "sim" / "lims-sim"
    sims = {"clear": Sim(exe, work / "clear", log=work / "clear.log"),
            "cert": Sim(exe, work / "cert", log=work / "cert.log", tls=tls, require=False)}
    runs = max(reps, 5)
    results = {}
    try:
        for setting in CONNECT_SETTINGS:
            try:
                results[setting[0]] = connect_run(build, work, sims[setting[2]], setting,
                                                  runs + 1, 10, tls / "ca.pem")
            except OSError as e:  # UDP 1434 taken: that setting is left out
                print("connect %s left out: %s" % (setting[0], e), file=sys.stderr)
    finally:
        for s in sims.values():
            s.stop()
    CONNECT.clear()
    CONNECT.update(results=results, runs=runs)
    print(connect_markdown(), flush=True)
    return []


CONNECT = {}


def connect_markdown():
    if not CONNECT:
        return ""
    head = ["setting", "round trips per statement (TCP)", "UDP round trips", "statements "
            "lims-sim received besides the station's", "statement on its own connection at 20 ms "
            "RTT, ms", "what the connection said"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for key, what, _which, _entry, _cs in CONNECT_SETTINGS:
        r = CONNECT["results"].get(key)
        if not r:
            continue
        ms = r["ms"][1:]  # the first statement also loads the driver and its TLS library
        per = sorted(set(t // max(c, 1) for t, c in zip(r["trips"], r["conns"])))
        lines.append("| " + " | ".join([
            what + (" (%d failed)" % r["failed"] if r["failed"] else ""),
            "/".join("%d" % p for p in per), "%d per statement" % (r["udp"] // len(r["ms"]))
            if r["udp"] else "0", "; ".join("`%s`" % e for e in r["extra"]) or "none",
            "%.0f (%.0f..%.0f)" % (statistics.median(ms), min(ms), max(ms)),
            "`%s`" % r["said"]]) + " |")
    return "\n".join(lines) + "\n"


# ---- the LIMS over a delaying relay ---------------------------------------------------

ACTIONS = [("startup", "start-up to the login window (search timer answered at once)"),
           ("login", "login (touch on Login to the rack window)"),
           ("placement", "a placement (touch on a READY position to the position DONE)"),
           ("batch_window", "opening the batch window (batch button to the window shown)"),
           ("save_to_file", "\"Save to File\" (touch to the file written, window closed)")]


def driver_cs(port_text):
    return ("Driver=FreeTDS;Server=127.0.0.1;Port=%s;TDS_Version=7.4;ClientCharset=UTF-8;"
            "UID=%s;PWD=%s;" % (port_text, LOGIN, PASSWORD))


def pooled_odbc(folder):
    """An ODBC set-up like write_odbc's with the driver manager's connection pooling on."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "odbcinst.ini").write_text(
        "[ODBC]\nPooling = Yes\n\n[FreeTDS]\nDescription = FreeTDS\nDriver = %s\n"
        "CPTimeout = 120\n" % find_tds_driver())
    (folder / "odbc.ini").write_text("")
    return dict(os.environ, ODBCSYSINI=str(folder), ODBCINI=str(folder / "odbc.ini"))


def network_run(build, work, delay_ms, env, tls=None, reuse=None, pause=False):
    """One scenario through the relay on a fresh demo store: {action: phase figures}. With
    `tls` (the certificates' folder) lims-sim requires encryption and the station's data
    source is the README's encrypted one: a freetds.conf entry with encryption = require, the
    CA file and the host name checked. `reuse`: [database] connection_reuse_seconds (None:
    the station's default). `pause`: each action after start-up begins after a pause longer
    than the reuse window (no connection kept from the action before)."""
    folder = work / ("net-tls" if tls else "net")
    log = folder / "statements.log"
    if log.exists():
        log.unlink()
    sim = Sim(build / "sim" / "lims-sim", folder, log=log, tls=tls)
    try:
        relay_port = free_port()
        cs = driver_cs("{port}")
        if tls:
            conf = folder / "freetds.conf"
            conf.write_text("[global]\n\ttds version = 7.4\n\n[lims]\n\thost = 127.0.0.1\n"
                            "\tport = %d\n\ttds version = 7.4\n\tclient charset = UTF-8\n"
                            "\tencryption = require\n\tca file = %s\n"
                            "\tcheck certificate hostname = yes\n" % (relay_port, tls / "ca.pem"))
            env = dict(env, FREETDSCONF=str(conf))
            cs = "Driver=FreeTDS;Servername=lims;UID=%s;PWD=%s;" % (LOGIN, PASSWORD)
        env = dict(env, QT_QPA_PLATFORM="offscreen", PCBENCH_BENCH_SIM_PORT=str(sim.port),
                   PCBENCH_BENCH_STATEMENT_LOG=str(log), PCBENCH_BENCH_DELAY_MS=str(delay_ms),
                   PCBENCH_BENCH_RELAY_PORT=str(relay_port), PCBENCH_BENCH_RELAY_CS=cs)
        if reuse is not None:
            env["PCBENCH_BENCH_REUSE_SECONDS"] = str(reuse)
        if pause:
            env["PCBENCH_BENCH_PAUSE"] = "1"
        env["QT_LOGGING_RULES"] = "pcbench.lims.info=true"  # each statement's time on stderr
        env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
        out = subprocess.run([str(build / "bench" / "bench_station"), "network"], env=env,
                             capture_output=True, text=True, timeout=300)
        if out.returncode != 0:
            raise RuntimeError("bench_station network: " + out.stderr[-2000:])
        phases = {}
        for line in out.stdout.splitlines():
            f = line.split()
            if f and f[0] == "phase":
                phases[f[1]] = {"ms": float(f[2]), "conns": int(f[3]), "trips": int(f[4]),
                                "statements": int(f[5]), "floor_ms": float(f[6]),
                                "floor_trips": int(f[7]), "bytes_down": int(f[8])}
        # Start-up's first statement, as long as the station waited for it (its log line).
        import re
        first = re.search(r" \| (\d+) ms, ", out.stderr)
        if first and "startup" in phases:
            phases["startup"]["first_ms"] = float(first.group(1))
        return phases
    finally:
        sim.stop()


def fill_send_batch(db):
    """Fills the demo's open batch: samples on 6..104 whose particle counts the LIMS awaits
    (PENDING tests on a rack of their own), beside the control at 3 and the samples at 4 and 5:
    the whole tray, 101 samples to send."""
    import sqlite3
    con = sqlite3.connect(str(db), timeout=10)
    with con:
        con.execute("INSERT INTO racks(rack_id, rack_desc, lab_code) VALUES (900, 'RSEND', "
                    "'KESTRA')")
        for pos in range(6, 105):
            lab_id, wo = 900000 + pos, "%08d" % (77000000 + pos)
            con.execute("INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, "
                        "rack_position, received_datetime) VALUES (?, ?, 'KESTRA', 900, ?, "
                        "datetime('now', '-2 hours'))", (lab_id, wo, pos - 5))
            test = con.execute("INSERT INTO tests(lab_id, test_group, status, created_at) "
                               "VALUES (?, 'PrtCount', 'PENDING', datetime('now', '-2 hours'))",
                               (lab_id,)).lastrowid
            con.execute("INSERT INTO batch_positions(batch_id, position, sample_id, sample_type,"
                        " test_id, extra, extra_1, emp_num, placed_at) VALUES (2, ?, ?, 'SAMPLE',"
                        " ?, 'RD=RSENDRID=900', ?, 417, datetime('now'))",
                        (pos, wo, test, "%d,%s,1,1,15" % (pos, wo)))
    con.close()


def send_run(build, work, delay_ms, env):
    """The results window's send through the relay on a fresh demo store with a full tray:
    the phase's figures, the progress line's paints and the window's last line."""
    folder = work / "send"
    log = folder / "statements.log"
    if log.exists():
        log.unlink()
    sim = Sim(build / "sim" / "lims-sim", folder, log=log)
    try:
        fill_send_batch(folder / "lims.db")
        relay_port = free_port()
        env = dict(env, QT_QPA_PLATFORM="offscreen", PCBENCH_BENCH_SIM_PORT=str(sim.port),
                   PCBENCH_BENCH_STATEMENT_LOG=str(log), PCBENCH_BENCH_DELAY_MS=str(delay_ms),
                   PCBENCH_BENCH_RELAY_PORT=str(relay_port),
                   PCBENCH_BENCH_RELAY_CS=driver_cs("{port}"))
        env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
        out = subprocess.run([str(build / "bench" / "bench_station"), "send"], env=env,
                             capture_output=True, text=True, timeout=600)
        if out.returncode != 0:
            raise RuntimeError("bench_station send: " + out.stderr[-2000:])
        run = {}
        for line in out.stdout.splitlines():
            f = line.split()
            if f[:2] == ["phase", "send"]:
                run.update(ms=float(f[2]), conns=int(f[3]), trips=int(f[4]),
                           statements=int(f[5]), floor_ms=float(f[6]), floor_trips=int(f[7]))
            elif f[:2] == ["send", "progress"]:
                run.update(paints=int(f[2]), texts=int(f[3]), longest=float(f[4]))
            elif f[:2] == ["send", "rows"]:
                run["rows"] = int(f[2])
            elif f[:2] == ["send", "last"]:
                run["last"] = line.split(" ", 2)[2]
        heads = {}
        for line in log.read_text().splitlines()[-run["statements"]:]:
            head = line.split("@")[0].strip()[:60]
            heads[head] = heads.get(head, 0) + 1
        run["heads"] = heads
        return run
    finally:
        sim.stop()


def section_send(build, reps, _min_time):
    work = build / "bench-run"
    runs = {"rtt20": [], "rtt0": []}
    for _ in range(max(reps, 3)):  # interleaved
        runs["rtt20"].append(send_run(build, work, 10, dict(os.environ)))
        runs["rtt0"].append(send_run(build, work, 0, dict(os.environ)))
    SEND.clear()
    SEND.update(runs)
    print(send_markdown(), flush=True)
    return []


SEND = {}


def send_markdown():
    def med(kind, key):
        return statistics.median(r[key] for r in SEND[kind])

    def span(kind, key, digits=0):
        v = [r[key] for r in SEND[kind]]
        return "%.*f (%.*f..%.*f)" % (digits, statistics.median(v), digits, min(v), digits, max(v))

    r = SEND["rtt20"][0]
    sent = r["last"]
    text = ("| figure | at 20 ms RTT | at 0 ms |\n|---|---|---|\n"
            "| the window's last line | %s | %s |\n" % (sent, SEND["rtt0"][0]["last"]))
    for key, name, digits in (("ms", "touch to the last answer shown, ms", 0),
                              ("statements", "statements", 0), ("conns", "connections", 0),
                              ("trips", "round trips", 0),
                              ("floor_ms", "the same statements on one kept-open connection, ms",
                               0),
                              ("floor_trips", "its round trips", 0),
                              ("paints", "progress line painted", 0),
                              ("texts", "distinct progress texts painted", 0),
                              ("longest", "longest time without a progress paint, ms", 0)):
        text += "| %s | %s | %s |\n" % (name, span("rtt20", key, digits), span("rtt0", key, digits))
    text += "| ratio to the kept-open floor | %.2fx | - |\n" % (med("rtt20", "ms") /
                                                                 med("rtt20", "floor_ms"))
    text += "\nStatements by head (one run): %s\n" % "; ".join(
        "%s x%d" % (h, n) for h, n in sorted(r["heads"].items(), key=lambda x: -x[1]))
    return text


def pool_restart(build, work, env):
    """The gateway's statements across a restart of lims-sim: what each one gave, and how
    often lims-sim received each."""
    folder = work / "pool"
    first_log, second_log = folder / "before.log", folder / "after.log"
    for f in (first_log, second_log):
        if f.exists():
            f.unlink()
    exe = build / "sim" / "lims-sim"
    sim = Sim(exe, folder, log=first_log)
    port = sim.port
    p = subprocess.Popen([str(build / "bench" / "bench_station"), "pool"],
                         env=dict(env, PCBENCH_BENCH_CS=driver_cs(str(port))),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    children.append(p)
    lines = []
    try:
        while True:
            line = p.stdout.readline()  # the program ends itself (no select: buffered)
            if not line:
                break
            lines.append(line.strip())
            if line.startswith("restart"):
                sim.stop()
                sim = Sim(exe, folder, port=port, log=second_log)
                p.stdin.write("\n")
                p.stdin.flush()
        p.wait(timeout=30)
    finally:
        sim.stop()
    count = lambda f: len(f.read_text().splitlines()) if f.exists() else 0
    return lines, count(first_log), count(second_log)


# The network runs: (kind, one-way delay ms, pooled, encrypted, connection_reuse_seconds,
# paused). "rtt"/"tls" kinds run with the station's default reuse window, back to back;
# "pause" kinds the same with a pause longer than the window before each action; "off" kinds
# with 0 (one connection per statement).
NETWORK_KINDS = (("rtt20", 10, False, False, None, False), ("rtt0", 0, False, False, None, False),
                 ("pause20", 10, False, False, None, True),
                 ("pause0", 0, False, False, None, True),
                 ("off20", 10, False, False, 0, False), ("off0", 0, False, False, 0, False),
                 ("tls20", 10, False, True, None, False), ("tls0", 0, False, True, None, False),
                 ("tlspause20", 10, False, True, None, True),
                 ("tlspause0", 0, False, True, None, True),
                 ("tlsoff20", 10, False, True, 0, False), ("tlsoff0", 0, False, True, 0, False))


def section_network(build, reps, _min_time):
    work = build / "bench-run"
    runs = max(reps, 3)
    plain_env = dict(os.environ)
    pooled_env = pooled_odbc(work / "pooled-odbc")
    tls = make_certificates(work / "net-certificates")
    samples = {}  # (kind, action) -> [phase]
    loads = [os.getloadavg()[0]]
    started = datetime.datetime.utcnow()
    kinds = NETWORK_KINDS
    if os.environ.get("PCBENCH_BENCH_POOLED"):
        kinds += (("pooled20", 10, True, False, 0, False),)
    for _ in range(runs):  # interleaved, so load on the machine falls on all alike
        for kind, delay, pooled, encrypted, reuse, pause in kinds:
            env = pooled_env if pooled else plain_env
            for action, ph in network_run(build, work, delay, env, tls if encrypted else None,
                                          reuse, pause).items():
                samples.setdefault((kind, action), []).append(ph)
            loads.append(os.getloadavg()[0])
    restart = {name: pool_restart(build, work, env)
               for name, env in (("pooling off", plain_env), ("pooling on", pooled_env))}
    NETWORK.clear()
    NETWORK.update(samples=samples, restart=restart, runs=runs, loads=loads,
                   when="%s-%s" % (started.strftime("%Y-%m-%d %H:%M:%S"),
                                   datetime.datetime.utcnow().strftime("%H:%M:%S")))
    print(network_markdown(), flush=True)
    return []


NETWORK = {}


def network_doc():
    if not NETWORK and not CONNECT:
        return ""
    text = "## LIMS over a real network\n\n"
    if CONNECT:
        text += ("### Opening one connection\n\nMedians of %d statements per setting (the "
                 "first, which loads the driver, left out), the machine shared with other work. "
                 "%s\n%s\n" % (CONNECT["runs"], CONNECT_HOW, connect_markdown()))
    if NETWORK:
        text += ("### The station's actions\n\nMedians of %d runs with the spread (min..max), "
                 "the machine shared with other work. %s\n%s\n" % (
                     NETWORK["runs"], NETWORK_HOW, network_markdown()))
    return text + NETWORK_READING


CONNECT_HOW = """`bench/bench_station.cpp connect` sends the gateway's one-row statement
several times through `support/delay_relay.h` (10 ms each way), each on its own connection as
every statement of the station, under each ODBC/FreeTDS setting below (a private freetds.conf
per setting), against a lims-sim without a certificate or one with a certificate that does not
require encryption. The relay counts the round trips the client waited for (the TCP handshake,
then each request sent after the server answered) and records what each connection said: "C"
the client, "S" the server, each chunk as its first byte and length (12 PRELOGIN, 10 LOGIN7,
01 SQL batch, 04 answer; 16/14/17 TLS records after the handshake).
"""

NETWORK_READING = """
Why the actions stay above 1.5x their kept-open floor: a statement on a connection of its own
waits for at least the TCP handshake, PRELOGIN (required from TDS 7.1 on, and the only way to
negotiate encryption), LOGIN7 and the statement itself: 4 round trips on a clear link, 6 on an
encrypted one (TLS 1.2 inside PRELOGIN: ClientHello, then the key exchange and Finished; FreeTDS
neither resumes a TLS session nor sends its login before the server's Finished). On a
connection kept open the statement is 1 round trip. An action of n statements therefore costs
4n against n (clear) or 6n against n (encrypted) round trips: about 4x and 6x its floor
whatever n is. 1.5x would need 1.5 round trips per statement, and the TCP handshake plus the
statement alone are already 2 (2x): no driver, data source or FreeTDS setting can reach it while
every statement opens its own connection.
"""


NETWORK_HOW = """`bench/bench_station.cpp network` runs start-up, login, one placement and
"Save to File" (the batch window opened on the way) through `support/delay_relay.h`, a relay on
loopback in the benchmark process that holds every chunk 10 ms in each direction (20 ms round
trip; the first chunk of a connection one round trip more, for the TCP handshake), against a
fresh lims-sim (demo store) whose statement log gives each action's statements, on the clear
link (the station's data source) and on the encrypted one (a freetds.conf entry with
encryption = require, the CA file and the host name checked; lims-sim requiring encryption).
Each action's statements are then sent again, in order, on one connection kept open through
the same relay and link: the floor. "Added by the network" is the wall time at 20 ms less the
wall time of the same run through the relay at 0 ms; the ratio is that over the floor. The
pooled column is the clear scenario with the driver manager's pooling on
(`[ODBC] Pooling = Yes`, `CPTimeout = 120`).
"""


def network_markdown():
    if not NETWORK:
        return ""
    samples = NETWORK["samples"]

    def med(kind, action, key):
        return statistics.median(p[key] for p in samples[(kind, action)])

    def span(kind, action, key):
        v = [p[key] for p in samples[(kind, action)]]
        return "%.0f (%.0f..%.0f)" % (statistics.median(v), min(v), max(v))

    loads = NETWORK.get("loads", [])
    text = ""
    if loads:
        text += "Measured %s UTC, %d runs of each kind interleaved; the 1-minute load average " \
                "%.2f..%.2f while it ran.\n\n" % (NETWORK["when"], NETWORK["runs"], min(loads),
                                                    max(loads))
    head = ["action", "link", "reuse", "statements", "connections", "round trips",
            "wall at 20 ms RTT, ms", "wall at 0 ms, ms", "added by the network, ms",
            "kept-open floor at 20 ms: round trips, ms", "round trips over the floor's",
            "ratio", "goal"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    rows = (("rtt20", "rtt0", "clear", "5 s", 1.5),
            ("pause20", "pause0", "clear", "5 s, paused", 1.5),
            ("off20", "off0", "clear", "0", 1.5),
            ("tls20", "tls0", "encrypted", "5 s", 2.0),
            ("tlspause20", "tlspause0", "encrypted", "5 s, paused", 2.0),
            ("tlsoff20", "tlsoff0", "encrypted", "0", 2.0))
    for action, label in ACTIONS:
        first = True
        for at20, at0, link, reuse, goal in rows:
            if (at20, action) not in samples or (at0, action) not in samples:
                continue
            added = med(at20, action, "ms") - med(at0, action, "ms")
            floor = med(at20, action, "floor_ms")
            ratio = added / floor if floor > 0 else float("nan")
            floor_trips = med(at20, action, "floor_trips")
            trips = med(at20, action, "trips") / floor_trips if floor_trips else float("nan")
            lines.append("| " + " | ".join([
                label if first else "", link, reuse, "%d" % med(at20, action, "statements"),
                "%d" % med(at20, action, "conns"), "%d" % med(at20, action, "trips"),
                span(at20, action, "ms"), span(at0, action, "ms"), "%.0f" % added,
                "%d, %s" % (med(at20, action, "floor_trips"), span(at20, action, "floor_ms")),
                "%.1fx" % trips if floor_trips else "-",
                "%.1fx" % ratio if floor > 0 else "-",
                # by the round trips: the wall times move with the machine's load
                "<= %gx: %s" % (goal, "met" if trips <= goal else "**missed**")]) + " |")
            first = False
        if ("pooled20", action) in samples:
            lines.append("| | clear, pooled | - | | %d | %d | %s | | | | | | |" % (
                med("pooled20", action, "conns"), med("pooled20", action, "trips"),
                span("pooled20", action, "ms")))
    text += "\n".join(lines)
    firsts = []
    for kind, link, how in (("rtt20", "clear", "reuse 5 s"), ("off20", "clear", "reuse 0"),
                            ("tls20", "encrypted", "reuse 5 s"),
                            ("tlsoff20", "encrypted", "reuse 0")):
        v = [p["first_ms"] for p in samples.get((kind, "startup"), []) if "first_ms" in p]
        if v:
            firsts.append("%s, %s: %.0f ms (%.0f..%.0f)" % (link, how, statistics.median(v),
                                                           min(v), max(v)))
    if firsts:
        text += "\n\nStart-up's first statement at 20 ms, as long as the station waited for " \
                "it (its station log line): " + "; ".join(firsts) + "."
    text += "\n\nConnection pooling across a restart of lims-sim (one-row statement through "
    text += "the gateway; statement 1 before the restart, 2 and 3 after):\n\n"
    for name, (out, before, after) in NETWORK["restart"].items():
        text += "- %s: %s; lims-sim received %d before and %d after the restart\n" % (
            name, "; ".join(l for l in out if l.startswith("statement")), before, after)
    return text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=str(ROOT / "build" / "bench"))
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.3)
    ap.add_argument("--only", default="", help="comma-separated sections")
    ap.add_argument("--no-write", action="store_true", help="do not write docs/benchmarks.md")
    ap.add_argument("--run", nargs=argparse.REMAINDER,
                    help="start the simulators and run this command in their environment")
    args = ap.parse_args()
    build = pathlib.Path(args.build)
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)

    work = build / "bench-run"
    work.mkdir(parents=True, exist_ok=True)
    seed = work / "big_seed.sql"
    seed.write_text(subprocess.run([sys.executable, str(ROOT / "bench" / "seed_big.py")],
                                   check=True, capture_output=True, text=True).stdout)
    started = time.monotonic()
    figures = []
    try:
        sim_exe = build / "sim" / "lims-sim"
        demo = Sim(sim_exe, work / "demo")
        big = Sim(sim_exe, work / "big", seed)
        full = Sim(sim_exe, work / "full")
        fill_batch(full.folder / "lims.db")
        tls = make_certificates(work / "tls")
        secure = Sim(sim_exe, work / "secure", tls=tls)
        write_odbc(work, {"LIMSLINK_ODBC": demo.port, "LIMSLINK_BIG": big.port,
                          "LIMSLINK_FULL": full.port},
                   {"LIMSLINK_TLS": (secure.port, tls / "ca.pem")})
        os.environ["PCBENCH_BENCH_TLS_CS"] = dsn("LIMSLINK_TLS")
        os.environ["PCBENCH_BENCH_TLS_SIM_PID"] = str(secure.proc.pid)
        os.environ["PCBENCH_BENCH_FULL_CS"] = dsn("LIMSLINK_FULL")
        os.environ["PCBENCH_BENCH_SIM_PID"] = str(demo.proc.pid)
        os.environ["PCBENCH_BENCH_BIG_SIM_PID"] = str(big.proc.pid)
        os.environ["PCBENCH_BENCH_CS"] = dsn("LIMSLINK_ODBC")
        os.environ["PCBENCH_BENCH_BIG_CS"] = dsn("LIMSLINK_BIG")
        os.environ["PCBENCH_BENCH_WORK"] = str(work)
        if args.run:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            env.setdefault("QT_QPA_OFFSCREEN_CONFIG", str(ROOT / "tests" / "offscreen.json"))
            return subprocess.run(args.run, env=env).returncode
        sections = [("sim", section_sim), ("gateway", section_gateway),
                    ("results", section_results), ("ui", section_ui),
                    ("station", section_station), ("memory", section_memory),
                    ("first", section_first), ("connect", section_connect),
                    ("network", section_network), ("send", section_send),
                    ("settings", section_settings)]
        only = set(filter(None, args.only.split(",")))
        for name, fn in sections:
            if only and name not in only:
                continue
            print("running %s ..." % name, file=sys.stderr, flush=True)
            try:
                figures += fn(build, args.reps, args.min_time)
            except Exception as e:  # one section failing leaves the others standing
                print("section %s failed: %s" % (name, e), file=sys.stderr)
    finally:
        cleanup()
    elapsed = time.monotonic() - started
    print(plain(figures))
    if not args.no_write and not only:
        write_doc(figures, elapsed, args)
    return 0


def write_doc(figures, elapsed, args):
    cpu = "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    text = """# Benchmarks

Written by `scripts/bench` on %s (UTC), in %.0f s, on %d cores (%s), release build.
The machine was shared with other work while this ran: every figure is measured in the same run
as its floor or peer, interleaved with it, and given as the median of %d or more repetitions
with the spread (min..max); the ratio is median over the floor's median. Where the CPU per
operation is given (the client's own, and the simulator's read from its process CPU clock), it
shows what the work costs independently of how busy the machine was: on an idle machine the
wall time of a figure approaches the sum of those CPU times.

%s

%s
%s""" % (datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), elapsed, os.cpu_count(), cpu,
       args.reps, markdown(figures), network_doc(), NOTES)
    (ROOT / "docs" / "benchmarks.md").write_text(text)


NOTES = """## Running

`scripts/bench` builds the release benchmarks in `build/bench` and runs them all (about 2-3
minutes after the build); options go to `bench/run_benchmarks.py`: `--reps N` repetitions
(default 5), `--only sim,gateway,results,ui,station,memory,first,connect,network,settings`, `--no-write` (leave this file alone),
`--run CMD...` (start the simulators and run one command in their ODBC environment, e.g. a
single benchmark program with its own `--benchmark_filter`). Everything stays on loopback and
every process the run starts is stopped when it ends.

## Where the time goes, and what moves the figures

Measured on 2026-12-13 on this 2-core virtual machine with the CPU clocks and `perf`. The same
build gives figures up to half again apart from one run to the next (other machines share the
host): a goal "met" or "missed" near its threshold says little by itself; the CPU column and
the ratios against floors measured in the same run are the steadier guides.

- **connect cycle (0.5 ms)**: about 0.26-0.42 ms of client CPU (unixODBC and FreeTDS: the
  driver manager loads the driver and looks up its functions at every connect, then PRELOGIN,
  LOGIN7, the statement, logout) and 0.07-0.12 ms in lims-sim. Three round trips against one
  for the TCP floor. The wall time lands between 0.30 and 0.54 ms from run to run with the
  client's CPU time: the goal is met on a quiet machine and missed by a little on a busy one. lims-sim no longer takes its store's lock or a transaction for a
  statement that reads nothing from the store, and keeps one receive buffer per thread.
- **rack list beside password checks (5 ms)**: a password check holds the store's lock only
  while it reads the lab's employees; the hashing (PBKDF2, 4,096 iterations per employee)
  runs beside the other connections, and a password above 128 characters is cut to 128
  before any hashing. What is left of the difference to the floor is the CPU the checking
  connection takes on a 2-core machine. Before, the lock was held for the whole check: a
  4,000-character password kept every other connection waiting 3.4-5.6 s.
- **gateway against pyodbc (0.7x)**: both pay the same driver stack, so the ratio follows the
  machine (0.6x-0.9x across runs). The gateway's own share over the plain C client is small.
- **outstanding racks at 5,000 racks (20 ms)**: 3-5 ms of lims-sim CPU (SQLite keeps the
  compiled statement, a plain join where a test group is given, rows encoded straight into the
  reply, dates converted without SQLite's `strftime` for the plain stored form) and 4-7 ms of
  client CPU (35,000 `SQLGetData` calls): 8-11 ms in all.
- **search window at 5,000 racks (150 ms)**: close to its floor (a plain list of as many
  texts). Reading a LIMS date-time no longer goes through the C library's `mktime` (which
  re-reads the zone file at every call: most of the window's time before), the list has
  uniform item sizes and takes the rack ids without a signal per item.
- **batch window (2x 104 labels)**: the window's 104 places (a shape and two labels each) are
  painted by one layer widget instead of being 312 widgets, its buttons are painted directly
  instead of through style sheets, and laid-out texts are kept between openings. What is left
  is about half the LIMS: an opening sends two statements (the open batch, then its 104 rows),
  each on a connection of its own as the station does for every statement; those alone take
  about as long as the floor (the "two LIMS statements" row). The window's own building and
  painting is about 0.6-0.8x the floor. The reload after an edit sends the pre-dilution line
  (a write), then the rows again; the window is no longer repainted with its old places when
  the dialog closes, just before the reload paints the new ones. The ratios were between 1.25x
  and 1.8x over three runs, moving with the time the LIMS statements take. The same statements cost
  about half as much in a tight loop of the gateway alone (0.65 ms for the 104 rows on a new
  connection) as between the window's painting, where the driver, FreeTDS and lims-sim start
  from cold caches.
- **start-up (2.5x)**: between 2.3x and 3.1x from run to run, mostly with the bare
  program's own time (40-53 ms). About 110-125 ms of CPU against 40-50 ms for it: the
  dynamic linker (unixODBC, FreeTDS, Qt SVG, fontconfig), font loading and painting the
  full-screen windows loaded behind the login window; the five LIMS statements of start-up
  take a few milliseconds of it.

Before this date the window figures stopped the clock after a `repaint()` of a window the
window system had not yet exposed, which paints nothing: they measured no painting, and
neither did their floors. They now wait for the window's first paint on its screen.

## What each figure measures

- **lims-sim**: a plain C client on unixODBC and the FreeTDS driver (`bench/bench_sim.cpp`).
  The one-row statement is `select BATCHFILE_LOCATION =
  labrack.dbo.get_batchfile_directory('PC002', 'PrtCount')`. The floor is a loopback TCP server
  in the benchmark process that answers each request with a small reply, one thread per
  connection like the simulator. The rack list statement is the text the station sends
  (`pcb::racksql::outstandingRacks` for lab KESTRA, test group PrtCount, any priority) against a
  store of 100,000 samples on 5,000 racks (`bench/seed_big.py`), on a persistent connection.
  The fairness figures time the same text against the demo store (23 racks) while a second
  connection sends `validate_password` with a wrong password of 128 characters (hashed for
  each of the lab's five employees) or of 4,000 (cut to 128 and hashed as those), one after another without
  pause; the floor is the same statement with no checks running. The CPU column gives the
  mean time of one check.
- **gateway**: `pcb::Gateway::Run_SQL` over `pcb::odbc::OdbcDriver` with the DSN of the
  station (a new connection per statement, as the station does), reading the one field;
  beside it python3-pyodbc (`bench/pyodbc_cycle.py`, pooling off, autocommit on like the
  gateway) running the same connect / execute / fetchone / close cycle through the same DSN,
  timed in-process with `time.perf_counter` (the pipe that drives it is not counted). The
  plain C client's cycle is shown beside it for the gateway's own share.
- **result file**: `bench/bench_results.cpp`: a result file of 104 vials with 3 repeats each
  (313 lines, the default profile, the control standard within its code) written once to a
  temporary folder; each run reads it from the disk with `results::readResultFile` (opened
  without following a link, size-capped, checked as text, every line's fields and numbers
  checked, repeats averaged), codes and matches it to 104 places with `results::matchResults`
  (the control's gate included). The floor reads the same file with `QFile`, decodes it and
  cuts it into lines and each line into its fields, nothing more.
- **search window**: `pcb::ui::Form_Search` constructed, loaded (the rack list statement over
  the ODBC driver against the big store: laboratories L50, L500 and KESTRA hold 50, 500 and
  5,000 outstanding racks), shown and painted, beside a dialog with a `QListWidget` of as many
  texts. The cost per rack compares the slope between 500 and 5,000 racks with the slope
  between 50 and 500: a ratio near 1 is linear.
- **rack window**: `Rack::Rack_Load` of the rack shown (the LIMS statement and the position
  records), `Form_Rack::Show_Rack` and a synchronous paint, beside as many plain labels as the
  rack window has widgets, all re-texted and painted.
- **batch window**: the station logged in (employee 417) against a demo store whose open batch
  holds 104 rows; a touch on a READY rack position (or on the batch button) to the batch window
  built, loaded and painted (the time stops inside the window's modal loop), then closed with
  Exit; the reload after an edit is the time from the pre-dilution dialog's OK to the batch
  window reloaded and painted. The floor is a dialog of 104 plain two-line labels built and
  shown through the same modal seam and painted.
- **start-up**: `bench/bench_station.cpp startup` builds the station as `src/app/main.cpp`
  does against lims-sim (demo store) and reports when the login window is shown and the event
  loop idle; the start-up search window's one-second automatic rack choice is answered at
  once (the design's wait is excluded). The runner times from starting the process to that
  report, interleaved with a bare Qt program that shows one full-screen window.
- **memory**: VmHWM from /proc/self/status at the end of start-up, login (on the keyboard
  dialog), one placement (touch, Append, pre-dilution OK) and "Save to File", beside the bare
  Qt program's VmHWM.
"""

if __name__ == "__main__":
    sys.exit(main())
