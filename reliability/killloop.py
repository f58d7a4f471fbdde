#!/usr/bin/python3
"""The save path killed at random moments: `kalvory-cli add` into an existing list is killed
with SIGKILL, again and again, on a small list and on a 100,000-item list. After every kill the
file must be the old one, or open (`show --json`) and hold the old items and the one added.

Usage: killloop.py [--small KILLS] [--large KILLS] [--items N]"""

import argparse
import collections
import os
import random
import signal
import statistics
import subprocess
import sys
import time

import common


def add_args(path, desc):
    return [common.CLI, "add", path, "--kind", "todo", "--desc", desc]


def typical_add_seconds(path, env):
    times = []
    for i in range(3):
        r = common.run(add_args(path, "timing %d" % i), 600, env=env)
        if r.status != 0:
            raise RuntimeError("an uninterrupted add failed: " + r.describe())
        times.append(r.seconds)
    return statistics.median(times)


LOCKOUT_SECONDS = 20


def wait_writable(path, env):
    """Whether an add succeeds again within LOCKOUT_SECONDS (tried once a second)."""
    deadline = time.monotonic() + LOCKOUT_SECONDS
    while time.monotonic() < deadline:
        if common.run(add_args(path, "after a refusal"), 600, env=env).status == 0:
            return True
        time.sleep(1)
    return False


def changed_by_one(old_items, new_items, desc):
    """Whether `new_items` are `old_items` plus one item described `desc`."""
    added = collections.Counter(map(common.canonical, new_items))
    added.subtract(collections.Counter(map(common.canonical, old_items)))
    if any(n < 0 for n in added.values()):
        return False
    extra = [k for k, n in added.items() for _ in range(n)]
    return len(extra) == 1 and desc in extra[0]


def kill_loop(report, name, items, kills, env, folder):
    path = os.path.join(folder, name + ".td2")
    common.write_list(path, items, env=env)
    seconds = typical_add_seconds(path, env)
    old_bytes = common.read_bytes(path)
    old_items = common.show_items(path, env=env)
    report.note("%s: %d items, an uninterrupted add takes %.3f s; killing within 0..%.3f s"
                % (name, len(old_items), seconds, seconds * 1.1))
    torn = []
    refused = 0
    lockouts = []
    killed = finished = new = 0
    rng = random.Random(int(os.environ.get("KALVORY_SEED", "21")))
    attempt = 0
    while killed < kills and len(torn) < 10:
        attempt += 1
        desc = "killed add %d" % attempt
        proc = subprocess.Popen(add_args(path, desc), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, seconds * 1.1))
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        if proc.returncode == -signal.SIGKILL:
            killed += 1
        elif proc.returncode == 0:
            finished += 1
        else:
            # Refused: a lock left by a kill blocks writers until it is found stale. The list
            # must become writable again within a few seconds.
            refused += 1
            if common.read_bytes(path) != old_bytes:
                torn.append(attempt)
                report.note("attempt %d: refused, yet the file changed" % attempt)
            if not wait_writable(path, env):
                lockouts.append(attempt)
                # Removed by hand, as a user would, so that the loop goes on.
                for name_left in common.leftovers(folder, os.path.basename(path)):
                    if ".lock" in name_left:
                        os.unlink(os.path.join(folder, name_left))
            old_bytes, old_items = common.read_bytes(path), common.show_items(path, env=env)
            continue
        data = common.read_bytes(path)
        if data == old_bytes:
            continue
        now = common.show_items(path, env=env)
        if now is None or not changed_by_one(old_items, now, desc):
            torn.append(attempt)
            report.note("after kill %d: %s" % (killed, "the list no longer opens" if now is None
                                               else "neither the old nor the new content"))
            continue
        if proc.returncode == -signal.SIGKILL:
            new += 1
        old_bytes, old_items = data, now
    report.note("%s: %d kills, %d of them after the new content was saved; %d adds ended "
                "before their kill, %d were refused (a kill's lock, until found stale)"
                % (name, killed, new, finished, refused))
    report.check(not torn, "%s: every file after a kill is the old or the new list" % name,
                 "%d torn or wrong (attempts %s)" % (len(torn), torn[:10]) if torn else "")
    report.check(not lockouts, "%s: after a refusal the list is writable again within %d s"
                 % (name, LOCKOUT_SECONDS),
                 "locked out %d times (the lock files removed by hand each time)" % len(lockouts)
                 if lockouts else "")
    report.check(wait_writable(path, env), "%s: the list is writable after the kills" % name)
    left = common.leftovers(folder, name + ".td2")
    report.check(not left, "%s: no temporary or lock file left after the next save" % name,
                 ", ".join(left[:5]) + (" (%d)" % len(left) if len(left) > 5 else ""))
    return killed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--small", type=int, default=1000, help="kills on the small list")
    parser.add_argument("--large", type=int, default=200, help="kills on the large list")
    parser.add_argument("--items", type=int, default=100000, help="items of the large list")
    options = parser.parse_args()
    common.require_programs()
    report = common.Report("SIGKILL save loop")
    folder = common.workdir("killloop")
    env = common.isolated_env(os.path.join(folder, "home"))
    try:
        total = kill_loop(report, "small", 20, options.small, env, folder)
        if options.large:
            total += kill_loop(report, "large", options.items, options.large, env, folder)
        report.note("%d kills in all" % total)
    finally:
        common.cleanup(folder)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
