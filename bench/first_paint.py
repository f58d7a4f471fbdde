#!/usr/bin/python3
"""The desktop program's first paint of a list, whole process, as a person starts it.

    bench/first_paint.py BUILD_DIR [--old OLD_BUILD_DIR]... [--items N] [--runs R] [--cpu C]
                         [--platform P] [--keep DIR]

Starts BUILD_DIR/src/app/kalvory on a fresh copy of a generated list of N items around today
(so the overdue marks of opening are new each time) with private settings, and reads the
moments the program logs under the category kalvory.startup: the first paint of the list's tree
and the save that opening made necessary, both counted from just before the process was
started, and the processor time the process had used by the first paint (less sensitive to a
loaded machine than the wall clock). Then ends the program with SIGTERM (the orderly close) and
checks that the list on disk was saved. Prints every run and the medians. With --old (once or
more), the runs of the builds alternate, on the same list, so that a loaded machine weighs on
all of them alike. The platform is offscreen unless --platform says otherwise (xcb needs
DISPLAY).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(kalvory, master, work, cpu, platform):
    lst = os.path.join(work, "list.td2")
    shutil.copyfile(master, lst)
    for d in ("config", "state", "run"):
        shutil.rmtree(os.path.join(work, d), ignore_errors=True)
        os.makedirs(os.path.join(work, d), mode=0o700)
    os.makedirs(os.path.join(work, "config", "kalvory"))
    with open(os.path.join(work, "config", "kalvory", "kalvory3.ini"), "w") as f:
        f.write("[Main Window]\nx=0\ny=0\nwidth=900\nheight=700\n")
    env = dict(os.environ,
               QT_QPA_PLATFORM=platform,
               QT_LOGGING_RULES="kalvory.startup.debug=true",
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_STATE_HOME=os.path.join(work, "state"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"),
               TZ="Europe/Berlin", LC_ALL="C.UTF-8")
    cmd = [kalvory, "-NoSplash", lst]
    if cpu is not None:
        cmd = ["taskset", "-c", str(cpu)] + cmd
    before = os.stat(lst).st_mtime_ns
    t0 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    proc = subprocess.Popen(cmd, env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            text=True)
    moments, cpu = {}, {}
    deadline = time.monotonic() + 30
    for line in proc.stderr:
        if line.startswith("kalvory.startup: "):
            fields = line.split()
            moments[fields[1]] = float(fields[2]) - t0 / 1e6
            if len(fields) > 4 and fields[3] == "cpu":
                cpu[fields[1]] = float(fields[4])
        if "first-paint" in moments and "opening-save" in moments:
            break
        if time.monotonic() > deadline:
            break
    proc.send_signal(signal.SIGTERM)
    proc.communicate(timeout=60)
    saved = os.stat(lst).st_mtime_ns != before
    return moments.get("first-paint"), moments.get("opening-save"), cpu.get("first-paint"), saved


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--old", action="append", default=[])
    ap.add_argument("--items", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--cpu", type=int)
    ap.add_argument("--platform", default="offscreen")
    ap.add_argument("--keep", help="folder for the generated list (kept between calls)")
    args = ap.parse_args()
    builds = args.old + [args.build]
    genlist = os.path.join(args.build, "bench", "kalvory_genlist")
    work = tempfile.mkdtemp(prefix="firstpaint.")
    keep = args.keep or work
    os.makedirs(keep, exist_ok=True)
    os.environ["TZ"] = "Europe/Berlin"
    time.tzset()
    today = time.strftime("%Y-%m-%d")
    master = os.path.join(keep, "list-%d-%s.td2" % (args.items, today))
    if not os.path.exists(master):
        subprocess.run([genlist, str(args.items), master, "1", today], check=True)
    series = {b: {"first paint": [], "save done": [], "cpu to first paint": []} for b in builds}
    try:
        for i in range(args.runs):
            for b in builds:
                kalvory = os.path.join(b, "src", "app", "kalvory")
                paint, save, cpu, saved = run_once(kalvory, master, work, args.cpu, args.platform)
                figures = {"first paint": paint, "save done": save, "cpu to first paint": cpu}
                print("%s run %2d: %s, list saved: %s" % (b, i + 1, ", ".join(
                    "%s %s" % (k, "%.1f ms" % v if v is not None else "-")
                    for k, v in figures.items()), saved), flush=True)
                for k, v in figures.items():
                    if v is not None:
                        series[b][k].append(v)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for b in builds:
        print("%s: medians %s (%d runs)" % (b, ", ".join(
            "%s %s" % (k, "%.1f ms" % statistics.median(v) if v else "-")
            for k, v in series[b].items()), args.runs))
    return 0 if all(series[b]["first paint"] for b in builds) else 1


if __name__ == "__main__":
    sys.exit(main())
