#!/usr/bin/python3
"""Faults of the file system under a save: a file size limit (`ulimit -f`), a full file system
(a small tmpfs, as root), a folder turned read-only, a list replaced by a folder. The save must
fail with a one-line message and exit 1, the old file must be intact, no temporary may stay,
and once the fault is gone the list must be writable again. A list we may not read (mode 0; as
root the commands run without the rights that override permissions) is refused as such.

Usage: faults.py"""

import contextlib
import ctypes
import os
import resource
import signal
import subprocess
import sys

import common


def add(path, env, preexec=None, desc="added under a fault"):
    return common.cli("add", path, "--kind", "todo", "--desc", desc, env=env, timeout=120,
                      preexec=preexec)


def refused_cleanly(report, what, path, old, result, says=None):
    """`says`: words of which the message must hold one (it must name the cause)."""
    message = result.message()
    ok = result.status == 1 and len(message.splitlines()) == 1
    if says:
        cause = message.replace(path, "").lower()
        ok = ok and any(word in cause for word in says)
    report.check(ok, "%s: the save is refused with one line%s"
                 % (what, " naming the cause" if says else ""), result.describe())
    intact = os.path.isfile(path) and common.read_bytes(path) == old
    report.check(intact, "%s: the old file is intact" % what)
    left = common.leftovers(os.path.dirname(path), os.path.basename(path))
    left = [f for f in left if not f.endswith(".lock")]
    report.check(not left, "%s: no temporary left" % what, ", ".join(left[:5]))


def writable_again(report, what, path, env):
    r = add(path, env, desc="after the fault")
    report.check(r.status == 0, "%s: writable again once the fault is gone" % what, r.describe())


def file_size_limit(report, folder, env):
    path = os.path.join(folder, "large.td2")
    common.write_list(path, 100000, env=env)
    old = common.read_bytes(path)
    limit = len(old) // 2

    def limited():
        # An ignored SIGXFSZ turns the limit into a failing write (EFBIG) rather than a kill.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    what = "ulimit -f %d KiB on a %d KiB list" % (limit // 1024, len(old) // 1024)
    refused_cleanly(report, what, path, old, add(path, env, preexec=limited))
    writable_again(report, what, path, env)


@contextlib.contextmanager
def mounted(source, target, *options):
    os.makedirs(target, exist_ok=True)
    subprocess.run(["mount"] + list(options) + [source, target], check=True,
                   stderr=subprocess.DEVNULL)
    try:
        yield
    finally:
        subprocess.run(["umount", "-l", target], stderr=subprocess.DEVNULL)


def can_mount():
    return os.geteuid() == 0 and subprocess.run(["which", "mount"], stdout=subprocess.DEVNULL).returncode == 0


def full_file_system(report, folder, env):
    what = "a full file system (tmpfs of 4 MiB)"
    target = os.path.join(folder, "full")
    try:
        with mounted("tmpfs", target, "-t", "tmpfs", "-o", "size=4m"):
            path = os.path.join(target, "list.td2")
            common.write_list(path, 2000, env=env)
            old = common.read_bytes(path)
            filler = os.path.join(target, "filler")
            with open(filler, "wb") as f:
                with contextlib.suppress(OSError):
                    while True:
                        f.write(b"\0" * 65536)
                        f.flush()
            refused_cleanly(report, what, path, old, add(path, env), says=("full", "space"))
            os.unlink(filler)
            writable_again(report, what, path, env)
    except subprocess.CalledProcessError:
        report.note("%s: mount not permitted here, left out" % what)


def read_only_folder(report, folder, env):
    what = "a folder turned read-only"
    target = os.path.join(folder, "ro")
    os.makedirs(target)
    path = os.path.join(target, "list.td2")
    common.write_list(path, 20, env=env)
    old = common.read_bytes(path)
    if os.geteuid() == 0:
        # Permissions do not stop root: a read-only bind mount does.
        try:
            with mounted(target, target, "--bind"):
                subprocess.run(["mount", "-o", "remount,bind,ro", target], check=True)
                result = add(path, env)
                show = common.cli("show", "--json", path, env=env)
        except subprocess.CalledProcessError:
            report.note("%s: mount not permitted here, left out" % what)
            return
    else:
        os.chmod(target, 0o555)
        result = add(path, env)
        show = common.cli("show", "--json", path, env=env)
        os.chmod(target, 0o755)
    refused_cleanly(report, what, path, old, result, says=("read-only",))
    report.check(show.status == 0, "%s: the list still opens for reading" % what, show.describe())
    writable_again(report, what, path, env)


def list_replaced_by_folder(report, folder, env):
    what = "a list replaced by a folder"
    path = os.path.join(folder, "gone.td2")
    common.write_list(path, 20, env=env)
    os.unlink(path)
    os.mkdir(path)
    for command in (["add", path, "--kind", "todo", "--desc", "x"], ["show", "--json", path]):
        r = common.cli(*command, env=env)
        ok = r.status == 1 and len(r.message().splitlines()) == 1 and os.path.isdir(path)
        report.check(ok, "%s: %s is refused with one line, the folder left alone"
                     % (what, command[0]), r.describe())


def without_permission_override():
    """As root: drops the rights to read and write any file from the bounding set, so that the
    program started next obeys file permissions."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    pr_capbset_drop, cap_dac_override, cap_dac_read_search = 24, 1, 2
    for cap in (cap_dac_override, cap_dac_read_search):
        if libc.prctl(pr_capbset_drop, cap, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl")


def unreadable_list(report, folder, env):
    what = "a list we may not read (mode 0)"
    path = os.path.join(folder, "closed.td2")
    common.write_list(path, 20, env=env)
    old = common.read_bytes(path)
    os.chmod(path, 0)
    try:
        for command in (["show", "--json", path], ["add", path, "--kind", "todo", "--desc", "x"]):
            r = common.cli(*command, env=env, preexec=without_permission_override)
            message = r.message()
            ok = (r.status == 1 and len(message.splitlines()) == 1 and "permission" in message
                  and "someone else" not in message)
            report.check(ok, "%s: %s is refused with one line naming the missing permission"
                         % (what, command[0]), r.describe())
    finally:
        os.chmod(path, 0o600)
    report.check(common.read_bytes(path) == old, "%s: the file is unchanged" % what)


def main():
    common.require_programs()
    report = common.Report("fault injection")
    folder = common.workdir("faults")
    env = common.isolated_env(os.path.join(folder, "home"))
    try:
        file_size_limit(report, folder, env)
        if can_mount():
            full_file_system(report, folder, env)
        else:
            report.note("a full file system: needs root for a tmpfs mount, left out")
        read_only_folder(report, folder, env)
        list_replaced_by_folder(report, folder, env)
        unreadable_list(report, folder, env)
    finally:
        common.cleanup(folder)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
