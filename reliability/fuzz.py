#!/usr/bin/python3
"""Runs every libFuzzer target (built by `make fuzz`) for a bounded time, each from its seed
corpus in fuzz/corpus/ and the corpus earlier runs grew in build/fuzz/corpus/, and reports the
executions reached. A crash, a leak, a timeout or an out-of-memory report is a failure; the
input that caused it is kept in build/fuzz/artifacts/.

Usage: fuzz.py [--seconds S] [--runs N] [--jobs J] [TARGET...]"""

import argparse
import concurrent.futures
import glob
import os
import re
import subprocess
import sys

import common

FUZZ_BUILD = os.environ.get("KALVORY_FUZZ_BUILD", os.path.join(common.ROOT, "build", "fuzz"))
SEEDS = os.path.join(common.ROOT, "fuzz", "corpus")


def fuzz_env():
    """The targets that read through a file write it under TMPDIR: a memory file system there
    keeps the disk's syncs out of every execution."""
    env = dict(os.environ)
    if "TMPDIR" not in env and os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        env["TMPDIR"] = "/dev/shm"
    return env


def run_target(binary, seconds, runs):
    name = os.path.basename(binary)
    short = name[len("fuzz_"):]
    corpus = os.path.join(FUZZ_BUILD, "corpus", short)
    artifacts = os.path.join(FUZZ_BUILD, "artifacts", short) + os.sep
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)
    args = [binary, corpus, "-max_total_time=%d" % seconds, "-timeout=10", "-rss_limit_mb=2048",
            "-print_final_stats=1", "-artifact_prefix=" + artifacts]
    if runs:
        args.append("-runs=%d" % runs)
    seeds = os.path.join(SEEDS, short)
    if os.path.isdir(seeds):
        args.append(seeds)
    log_path = os.path.join(FUZZ_BUILD, "fuzz_%s.log" % short)
    with open(log_path, "wb") as log:
        proc = subprocess.run(["nice", "-n", "10"] + args, stdout=log, stderr=subprocess.STDOUT,
                              timeout=seconds + 600, env=fuzz_env())
    with open(log_path, "rb") as log:
        text = log.read().decode("utf-8", "replace")
    executed = re.findall(r"stat::number_of_executed_units:\s*(\d+)", text)
    problem = re.findall(r"^(==\d+==\s*ERROR: .*|SUMMARY: .*|.*ALARM: .*|.*out-of-memory.*)$",
                         text, re.M)
    if "libFuzzer: run interrupted" in text:
        problem.append("interrupted by a signal from outside before its time was up")
    return name, proc.returncode, int(executed[-1]) if executed else 0, problem, log_path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=60, help="time limit for each target")
    parser.add_argument("--runs", type=int, default=0, help="stop a target after N executions")
    parser.add_argument("--jobs", type=int, default=4, help="targets run at once")
    parser.add_argument("targets", nargs="*", help="names such as fuzz_listfile (default: all)")
    options = parser.parse_args()
    binaries = sorted(glob.glob(os.path.join(FUZZ_BUILD, "fuzz", "fuzz_*")))
    binaries = [b for b in binaries if os.access(b, os.X_OK) and os.path.isfile(b)]
    if options.targets:
        binaries = [b for b in binaries if os.path.basename(b) in options.targets]
    report = common.Report("fuzz targets")
    if not binaries:
        report.check(False, "fuzz targets built", "none in %s (make fuzz)" % FUZZ_BUILD)
        return report.finish()
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = [pool.submit(run_target, b, options.seconds, options.runs) for b in binaries]
        for future in futures:
            name, status, executed, problem, log_path = future.result()
            ok = status == 0 and executed > 0
            report.check(ok, "%s: %d executions%s" % (name, executed, ", no finding" if ok else ""),
                         "" if ok else "exit %d, %s (see %s)"
                         % (status, "; ".join(problem[:2]) or "no report", log_path))
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
