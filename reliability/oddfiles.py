#!/usr/bin/python3
"""Special and huge files where a list, the settings file (kalvory3.ini) or the keyword file
(keywords.lst) belongs: a FIFO, a folder, links to /dev/zero and /dev/urandom, a 2 GiB and an
8 GiB sparse file. Every run is under a time limit (a hang is a failure) and an address-space
limit; none may crash, a refused list gets a message, peak memory stays bounded, and the
special file is left as it was.

Usage: oddfiles.py [--memory-mib M] [--no-gui]"""

import argparse
import os
import resource
import stat
import sys

import common

GIB = 1 << 30
TIMEOUT = 30           # seconds for a command
GUI_RUN = 8            # seconds the desktop program runs before it is asked to end
GUI_GRACE = 15         # seconds it may take to end after SIGTERM
ADDRESS_LIMIT = 8 * GIB  # a reader that would take more ends in a crash, not in the machine's swap


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_LIMIT, ADDRESS_LIMIT))


def make(kind, path):
    if kind == "FIFO":
        os.mkfifo(path)
    elif kind == "folder":
        os.mkdir(path)
    elif kind == "link to /dev/zero":
        os.symlink("/dev/zero", path)
    elif kind == "link to /dev/urandom":
        os.symlink("/dev/urandom", path)
    else:
        size = {"2 GiB sparse file": 2 * GIB, "8 GiB sparse file": 8 * GIB}[kind]
        with open(path, "wb") as f:
            f.truncate(size)


KINDS = ["FIFO", "folder", "link to /dev/zero", "link to /dev/urandom", "2 GiB sparse file",
         "8 GiB sparse file"]


def signature(path):
    st = os.lstat(path)
    return stat.S_IFMT(st.st_mode), st.st_size, st.st_ino


def judge(report, what, result, cap_kib, want_message, path, before):
    ok = not result.hung and not result.crashed and result.peak_kib <= cap_kib
    if want_message:
        ok = ok and result.status == 1 and len(result.message().splitlines()) == 1
    intact = os.path.lexists(path) and signature(path) == before
    report.check(ok and intact, what, result.describe() + ("" if intact else ", the file was replaced"))


def log_lines(env, path):
    log = os.path.join(env["XDG_STATE_HOME"], "kalvory", "kalvory3.log")
    try:
        with open(log, "rb") as f:
            text = f.read(1 << 20).decode("utf-8", "replace")
    except OSError:
        return []
    return [line for line in text.splitlines() if os.path.basename(path) in line]


def as_list(report, folder, kind, env, cap):
    path = os.path.join(folder, "special.td2")
    make(kind, path)
    before = signature(path)
    for command in (["show", "--json", path], ["add", path, "--kind", "todo", "--desc", "x"],
                    ["export", "--txt", path]):
        r = common.cli(*command, timeout=TIMEOUT, env=env, preexec=limit_address_space)
        judge(report, "%s as a list: %s" % (kind, command[0]), r, cap, True, path, before)


def as_settings(report, folder, kind, env, cap):
    good = os.path.join(folder, "good.td2")
    common.write_list(good, 3, env=env)
    ini = os.path.join(env["XDG_CONFIG_HOME"], "kalvory", "kalvory3.ini")
    os.makedirs(os.path.dirname(ini), exist_ok=True)
    make(kind, ini)
    before = signature(ini)
    r = common.cli("add", good, "--kind", "todo", "--desc", "x", timeout=TIMEOUT, env=env,
                   preexec=limit_address_space)
    judge(report, "%s as kalvory3.ini: add" % kind, r, cap, False, ini, before)


def as_keywords(report, folder, kind, env, cap):
    path = os.path.join(env["XDG_CONFIG_HOME"], "kalvory", "keywords.lst")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    make(kind, path)
    before = signature(path)
    r = common.run([common.GUI], GUI_RUN + GUI_GRACE, env=env, preexec=limit_address_space,
                   term_after=GUI_RUN)
    judge(report, "%s as keywords.lst: the desktop program starts and ends on SIGTERM" % kind,
          r, cap, False, path, before)
    for line in log_lines(env, path)[:2]:
        report.note("log: " + line.strip()[:160])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--memory-mib", type=int, default=512, help="the cap on peak memory")
    parser.add_argument("--no-gui", action="store_true", help="leave out keywords.lst")
    options = parser.parse_args()
    common.require_programs()
    report = common.Report("special and huge inputs")
    cap = options.memory_mib * 1024
    report.note("each run: at most %d s, peak memory at most %d MiB" % (TIMEOUT, options.memory_mib))
    checks = [as_list, as_settings]
    if not options.no_gui and os.access(common.GUI, os.X_OK):
        checks.append(as_keywords)
    for check in checks:
        for kind in KINDS:
            folder = common.workdir("special")
            try:
                env = common.isolated_env(os.path.join(folder, "home"))
                check(report, folder, kind, env, cap)
            finally:
                common.cleanup(folder)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
