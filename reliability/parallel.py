#!/usr/bin/python3
"""Parallel writers: several `kalvory-cli add` at once on one list. An add may be refused while
another holds the list (exit 1), but every acknowledged add (exit 0) must be in the file at the
end, and no refused one. The same for lists that do not exist yet, created by two adds at once.

Usage: parallel.py [--writers W] [--adds N] [--creations C]"""

import argparse
import concurrent.futures
import os
import subprocess
import sys

import common


def add(path, desc, env):
    return subprocess.run([common.CLI, "add", path, "--kind", "todo", "--desc", desc], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=300).returncode


def writer(path, name, adds, env):
    return [(desc, add(path, desc, env)) for desc in ("%s add %d" % (name, i) for i in range(adds))]


def outcome(path, results, env):
    """The acknowledged adds missing from the file, the refused ones found in it, and the
    statuses other than 0 and 1."""
    items = common.show_items(path, env=env)
    if items is None:
        return None
    present = {item["m_szDescription"] for item in items}
    lost = [d for d, status in results if status == 0 and d not in present]
    phantom = [d for d, status in results if status != 0 and d in present]
    odd = [(d, status) for d, status in results if status not in (0, 1)]
    return lost, phantom, odd


def parallel_adds(report, folder, writers, adds, env):
    path = os.path.join(folder, "shared.td2")
    common.write_list(path, 10, env=env)
    with concurrent.futures.ThreadPoolExecutor(max_workers=writers) as pool:
        runs = [pool.submit(writer, path, "writer %d" % w, adds, env) for w in range(writers)]
        results = [r for run in runs for r in run.result()]
    acknowledged = sum(1 for _, status in results if status == 0)
    found = outcome(path, results, env)
    if not report.check(found is not None, "the list opens after %d parallel adds" % len(results)):
        return
    lost, phantom, odd = found
    report.note("%d writers x %d adds: %d acknowledged, %d refused"
                % (writers, adds, acknowledged, len(results) - acknowledged))
    report.check(not lost, "every acknowledged add is in the file (0 lost)",
                 "%d lost, e.g. %s" % (len(lost), lost[:3]) if lost else "")
    report.check(not phantom, "no refused add is in the file",
                 "%d, e.g. %s" % (len(phantom), phantom[:3]) if phantom else "")
    report.check(not odd, "every add ends with exit 0 or 1", str(odd[:3]) if odd else "")


def parallel_creations(report, folder, creations, env):
    lost = []
    both = 0
    for i in range(creations):
        path = os.path.join(folder, "new%d.td2" % i)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            runs = [pool.submit(add, path, "creator %d" % c, env) for c in range(2)]
            results = [("creator %d" % c, run.result()) for c, run in enumerate(runs)]
        if all(status == 0 for _, status in results):
            both += 1
        found = outcome(path, results, env)
        if found is None or found[0] or found[1]:
            lost.append(i)
    report.note("%d lists created by two adds at once, %d with both acknowledged"
                % (creations, both))
    report.check(not lost, "every acknowledged creation is in its list",
                 "%d lists wrong (%s)" % (len(lost), lost[:5]) if lost else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--writers", type=int, default=4)
    parser.add_argument("--adds", type=int, default=200, help="adds by each writer")
    parser.add_argument("--creations", type=int, default=100)
    options = parser.parse_args()
    common.require_programs()
    report = common.Report("parallel writers")
    folder = common.workdir("parallel")
    env = common.isolated_env(os.path.join(folder, "home"))
    try:
        parallel_adds(report, folder, options.writers, options.adds, env)
        parallel_creations(report, folder, options.creations, env)
    finally:
        common.cleanup(folder)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
