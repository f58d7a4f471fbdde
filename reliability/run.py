#!/usr/bin/python3
"""The whole reliability campaign (`make reliability`): each step in turn under a time limit,
then one summary line per step. Exits 1 when a step failed or did not finish in time.

Usage: run.py [--kills N] [--large-kills N] [--adds N] [--fuzz-seconds S] [STEP...]
Steps: killloop parallel oddfiles faults fuzz"""

import argparse
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kills", type=int, default=1000, help="kills on the small list")
    parser.add_argument("--large-kills", type=int, default=200,
                        help="kills on the 100,000-item list")
    parser.add_argument("--adds", type=int, default=200, help="adds by each parallel writer")
    parser.add_argument("--fuzz-seconds", type=int, default=60, help="time for each fuzz target")
    parser.add_argument("steps", nargs="*")
    options = parser.parse_args()
    steps = {
        "killloop": (["--small", str(options.kills), "--large", str(options.large_kills)],
                     3600),
        "parallel": (["--adds", str(options.adds)], 1800),
        "oddfiles": ([], 1200),
        "faults": ([], 600),
        "fuzz": (["--seconds", str(options.fuzz_seconds)], 2 * options.fuzz_seconds + 900),
    }
    chosen = options.steps or list(steps)
    unknown = [s for s in chosen if s not in steps]
    if unknown:
        parser.error("unknown step: " + ", ".join(unknown))
    summary = []
    for step in chosen:
        args, limit = steps[step]
        start = time.monotonic()
        # A session of its own, so that a step out of time ends with every program it started.
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, step + ".py")] + args,
                                start_new_session=True)
        try:
            verdict = "PASS" if proc.wait(timeout=limit) == 0 else "FAIL"
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            verdict = "FAIL (did not finish in %d s)" % limit
        summary.append("%-5s %s (%.0f s)" % (verdict.split()[0], step, time.monotonic() - start)
                       + (" " + verdict[5:] if verdict.startswith("FAIL (") else ""))
    print("\n== reliability summary")
    for line in summary:
        print("  " + line)
    failed = sum(1 for line in summary if line.startswith("FAIL"))
    print("%s: %d of %d steps passed" % ("PASS" if not failed else "FAIL", len(summary) - failed,
                                         len(summary)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
