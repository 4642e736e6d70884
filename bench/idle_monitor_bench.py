#!/usr/bin/env python3
"""Idle-monitor benchmark: the real corvand.exe under Wine, watching one empty test drive, left alone.

  idle_monitor_bench.py PROBE_EXE [--repeats N] [--settle S] [--wait S]

Each run starts the monitor in a fresh session of a prefix of its own (backup folder T:\\BACKUP on a
mapped drive, every drive but the mapped U: listed in DISKS, so exactly U: is watched), waits until its
window "_CORVMON_WND" exists and SETTLE seconds more, then reads its CPU time and memory, waits WAIT
seconds with nothing changing anywhere, and reads them again. PROBE_EXE (idle_monitor_bench.exe)
finds the window, takes its process id with GetWindowThreadProcessId and reads GetProcessTimes and
GetProcessMemoryInfo from inside Wine. Wine's answers for another process are thin: CPU time in 10 ms
steps that were seen to go back by a step between two reads, no private bytes (PrivateUsage and
PagefileUsage read 0). So the figures that count come from the Linux side of the same process: CPU
time from the scheduler's run time of its threads (nanoseconds) and from /proc/PID/stat (every thread,
10 ms ticks), private bytes as RssAnon of /proc/PID/status, which is what Wine reports as PagefileUsage
to a process asking about itself. The probe's figures are printed beside them. A stand-in program with nothing but a hidden window and a message loop is measured
the same way, as Wine's floor. Needs DISPLAY (or starts an Xvfb of its own), CORVANA_BIN (the folder of
corvand.exe) and CORVANA_TEST_ROOT (the scratch folder); the run script sets them.
"""

import argparse
import os
import statistics
import sys
import time

import corvharness as h

MONITOR_CLASS = "_CORVMON_WND"
STAND_IN_CLASS = "CorvBenchStandIn"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def probe(session, exe, cls):
    """The probe's figures of the process that owns the window of CLS, or None while there is none."""
    rc, out = session.run(exe, "read", cls, timeout=60)
    fields = out.split()
    if rc != 0 or len(fields) < 10:
        return None
    return {"pid": int(fields[1]), "cpu_s": float(fields[3]), "private_mb": float(fields[5]),
            "working_set_mb": float(fields[7]), "threads": int(fields[9])}


def linux_view(pid):
    """The Linux side of a Wine process: CPU seconds (user + system of every thread that ran, in clock
    ticks), the scheduler's run time (ns) and time slices of the threads alive now, and in MB its
    anonymous resident memory (RssAnon, the figure Wine hands a process that asks for its own private
    bytes), its private resident pages with the file-backed ones (smaps_rollup), its writable private
    mappings (VmData) and its resident set."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read().rsplit(")", 1)[1].split()
        private_kb = 0
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith(("Private_Clean:", "Private_Dirty:")):
                    private_kb += int(line.split()[1])
        status = {}
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                if value.strip().endswith("kB"):
                    status[key] = int(value.split()[0])
        run_ns = 0
        slices = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                fields = f.read().split()
            run_ns += int(fields[0])
            slices += int(fields[2])
    except OSError:
        return None
    # Fields after the command: state is 0, utime 11, stime 12.
    return {"cpu_s": (int(stat[11]) + int(stat[12])) / CLOCK_TICKS, "run_s": run_ns / 1e9, "slices": slices,
            "anon_mb": status.get("RssAnon", 0) / 1024.0,
            "smaps_private_mb": private_kb / 1024.0, "data_mb": status.get("VmData", 0) / 1024.0,
            "rss_mb": status.get("VmRSS", 0) / 1024.0}


def linux_pid(proc, name, prefix_path):
    """The Linux process of a program started with wine: the started process itself once wine has
    executed its loader, else the process of this session whose command line names the program."""
    for pid in [proc.pid] + [int(p) for p in os.listdir("/proc") if p.isdigit()]:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                cmdline = f.read().decode("latin-1").lower()
            with open("/proc/%d/environ" % pid, "rb") as f:
                environ = f.read().decode("latin-1")
        except OSError:
            continue
        if name.lower() in cmdline and ("WINEPREFIX=" + prefix_path) in environ:
            return pid
    return None


def one_run(prefix, exe_args, cls, probe_exe, settle, wait, name):
    session = h.WineSession(prefix)
    try:
        proc = session.start(*exe_args)
        h.wait_for(lambda: probe(session, probe_exe, cls), timeout=60, step=0.5, what="window " + cls)
        time.sleep(settle)
        pid = linux_pid(proc, name, prefix.path)
        first, first_linux = probe(session, probe_exe, cls), linux_view(pid) if pid else None
        if wait:
            time.sleep(wait)
        last, last_linux = probe(session, probe_exe, cls), linux_view(pid) if pid else None
        if not first or not last:
            raise RuntimeError("the program's window went away")
        return first, last, first_linux, last_linux
    finally:
        session.close()


def spread(values, fmt):
    values = sorted(values)
    return ("%s  (runs %s - %s)" % (fmt, fmt, fmt)) % (values[len(values) // 2], values[0], values[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--settle", type=float, default=10.0)
    parser.add_argument("--wait", type=float, default=60.0)
    args = parser.parse_args()

    display = h.Display()
    prefix = h.Prefix("bench_idle_monitor", fresh=True)
    for letter in "tu":
        prefix.map_drive(letter)
    watched = "U"
    prefix.write_monitor_config(backup="T:\\BACKUP", disks="".join(c for c in map(chr, range(65, 91)) if c != watched))
    monitor = prefix.install("Corvana") + "\\corvand.exe"
    print("monitor %s, watching %s: only; settle %.0f s, idle %.0f s, %d runs" %
          (monitor, watched, args.settle, args.wait, args.repeats))

    rows = []
    for r in range(args.repeats):
        first, last, lf, ll = one_run(prefix, [monitor], MONITOR_CLASS, args.probe, args.settle, args.wait,
                                      "corvand.exe")
        if not lf or not ll:
            raise RuntimeError("no Linux process of the monitor found")
        row = {"idle_cpu_ms": (last["cpu_s"] - first["cpu_s"]) * 1000, "start_cpu_ms": first["cpu_s"] * 1000,
               "linux_idle_cpu_ms": (ll["cpu_s"] - lf["cpu_s"]) * 1000,
               "run_idle_ms": (ll["run_s"] - lf["run_s"]) * 1000, "wakeups": ll["slices"] - lf["slices"],
               "working_set_mb": last["working_set_mb"],
               "threads": last["threads"], "anon_mb": ll["anon_mb"], "smaps_private_mb": ll["smaps_private_mb"],
               "data_mb": ll["data_mb"]}
        rows.append(row)
        print("run %d: CPU in %.0f s idle %.3f ms (scheduler, %d wake-ups), %.0f ms (/proc ticks), %.0f ms (Wine); "
              "%.0f ms to start; private %.2f MB (resident private %.2f MB, VmData %.2f MB), working set %.2f MB, "
              "%d threads" %
              (r + 1, args.wait, row["run_idle_ms"], row["wakeups"], row["linux_idle_cpu_ms"], row["idle_cpu_ms"],
               row["start_cpu_ms"], row["anon_mb"],
               row["smaps_private_mb"], row["data_mb"], row["working_set_mb"], row["threads"]))
        sys.stdout.flush()

    stand_in = []
    for r in range(args.repeats):
        first, last, lf, ll = one_run(prefix, [args.probe, "window", STAND_IN_CLASS], STAND_IN_CLASS, args.probe,
                                      args.settle, 0, "idle_monitor_bench.exe")
        if not ll:
            raise RuntimeError("no Linux process of the stand-in found")
        stand_in.append({"working_set_mb": last["working_set_mb"], **ll})
    display.close()

    def report(label, rows_, key, fmt, note=""):
        print("  %-46s %s%s" % (label, spread([r[key] for r in rows_], fmt), note))

    print()
    print("idle monitor, %d runs (median, lowest and highest run)" % len(rows))
    report("CPU while idle (/proc/PID/task/*/schedstat)", rows, "run_idle_ms", "%.3f ms",
           " in %.0f s (target: none)" % args.wait)
    report("times its threads ran while idle", rows, "wakeups", "%d")
    report("CPU while idle (/proc/PID/stat, 10 ms ticks)", rows, "linux_idle_cpu_ms", "%.0f ms")
    report("CPU while idle (GetProcessTimes, 10 ms)", rows, "idle_cpu_ms", "%.0f ms")
    report("CPU to start (GetProcessTimes)", rows, "start_cpu_ms", "%.0f ms")
    report("private bytes (/proc RssAnon)", rows, "anon_mb", "%.2f MB", " (target <= 15 MB)")
    report("resident private pages (/proc smaps_rollup)", rows, "smaps_private_mb", "%.2f MB")
    report("writable private mappings (/proc VmData)", rows, "data_mb", "%.2f MB")
    report("working set (GetProcessMemoryInfo)", rows, "working_set_mb", "%.2f MB")
    print("  %-46s %d" % ("threads", statistics.median_low([r["threads"] for r in rows])))
    print("stand-in program (a hidden window and a message loop), Wine's floor")
    report("private bytes (/proc RssAnon)", stand_in, "anon_mb", "%.2f MB")
    report("resident private pages (/proc smaps_rollup)", stand_in, "smaps_private_mb", "%.2f MB")
    report("writable private mappings (/proc VmData)", stand_in, "data_mb", "%.2f MB")
    report("working set (GetProcessMemoryInfo)", stand_in, "working_set_mb", "%.2f MB")


if __name__ == "__main__":
    main()
