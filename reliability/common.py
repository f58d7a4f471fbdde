"""What the reliability checks share: finding the programs, running one under a time limit with
its peak memory, comparing lists, and the PASS/FAIL summary."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("KALVORY_BUILD", os.path.join(ROOT, "build", "default"))
CLI = os.environ.get("KALVORY_CLI", os.path.join(BUILD, "src", "cli", "kalvory-cli"))
GUI = os.environ.get("KALVORY_GUI", os.path.join(BUILD, "src", "app", "kalvory"))


class Result:
    """One finished run: exit status (negative: the signal that ended it; None: it hung and was
    killed), its output, peak resident memory in KiB and how long it took."""

    def __init__(self, status, stdout, stderr, peak_kib, seconds):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.peak_kib = peak_kib
        self.seconds = seconds

    @property
    def hung(self):
        return self.status is None

    @property
    def crashed(self):
        return self.status is not None and (self.status < 0 or self.status > 2)

    def message(self):
        text = self.stderr.decode("utf-8", "replace").strip()
        return text if text else self.stdout.decode("utf-8", "replace").strip()

    def describe(self):
        if self.hung:
            state = "HUNG (killed after %.0f s)" % self.seconds
        elif self.status < 0:
            state = "killed by signal %d" % -self.status
        else:
            state = "exit %d" % self.status
        first = self.message().splitlines()
        return "%s, %.1f MiB, %s" % (state, self.peak_kib / 1024.0, repr(first[0][:100]) if first else "no message")


def run(args, timeout, env=None, stdin=subprocess.DEVNULL, preexec=None, term_after=None):
    """Runs `args` and waits at most `timeout` seconds (then SIGKILL: a hang). With
    `term_after`, SIGTERM is sent after that many seconds (for the desktop program, which runs
    until it is asked to end)."""
    out = tempfile.TemporaryFile()
    err = tempfile.TemporaryFile()
    start = time.monotonic()
    proc = subprocess.Popen(args, stdin=stdin, stdout=out, stderr=err, env=env,
                            preexec_fn=preexec)
    termed = False
    status = None
    usage = None
    while True:
        pid, wstatus, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            status = os.waitstatus_to_exitcode(wstatus)
            break
        elapsed = time.monotonic() - start
        if term_after is not None and not termed and elapsed >= term_after:
            os.kill(proc.pid, signal.SIGTERM)
            termed = True
        if elapsed >= timeout:
            os.kill(proc.pid, signal.SIGKILL)
            _, wstatus, usage = os.wait4(proc.pid, 0)
            status = None
            break
        time.sleep(0.01)
    proc.returncode = 0  # reaped above
    seconds = time.monotonic() - start
    out.seek(0)
    err.seek(0)
    return Result(status, out.read(), err.read(), usage.ru_maxrss, seconds)


def cli(*args, timeout=120, env=None, **kw):
    return run([CLI] + [str(a) for a in args], timeout, env=env, **kw)


def isolated_env(home):
    """An environment whose settings, log and runtime folders lie under `home`, so that a check
    neither reads nor changes the user's own files."""
    env = dict(os.environ)
    for name, sub in (("HOME", ""), ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"),
                      ("XDG_RUNTIME_DIR", "runtime"), ("XDG_DATA_HOME", "data")):
        path = os.path.join(home, sub) if sub else home
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.setdefault("LC_ALL", "C.UTF-8")
    return env


def show_items(path, env=None, timeout=120):
    """The items of a list as `show --json` prints them, or None when it cannot be shown."""
    r = cli("show", "--json", path, env=env, timeout=timeout)
    if r.status != 0:
        return None
    return json.loads(r.stdout)["items"]


def write_list(path, count, env=None, prefix="item"):
    """A list of `count` undated ToDo Items written by `write --json`."""
    items = [{"m_szDescription": "%s %d" % (prefix, i), "m_wType": 0, "m_Status": 8}
             for i in range(count)]
    source = path + ".json"
    with open(source, "w") as f:
        json.dump({"items": items}, f)
    r = cli("write", "--json", source, path, "--force", env=env, timeout=600)
    os.unlink(source)
    if r.status != 0:
        raise RuntimeError("write --json failed: " + r.describe())


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def canonical(item):
    return json.dumps(item, sort_keys=True)


def leftovers(folder, name):
    """Files a save of `name` may leave behind in `folder`: temporaries and lock files."""
    return sorted(f for f in os.listdir(folder) if f != name and name in f)


class Report:
    """Collects the checks of one step and prints them with the step's summary."""

    def __init__(self, step):
        self.step = step
        self.failures = 0
        self.checks = 0
        print("== %s" % step, flush=True)

    def check(self, ok, what, detail=""):
        self.checks += 1
        if not ok:
            self.failures += 1
        print("  %s  %s%s" % ("PASS" if ok else "FAIL", what, (": " + detail) if detail else ""),
              flush=True)
        return ok

    def note(self, text):
        print("        " + text, flush=True)

    def finish(self):
        verdict = "PASS" if self.failures == 0 else "FAIL"
        print("%s: %s (%d checks, %d failed)" % (verdict, self.step, self.checks, self.failures),
              flush=True)
        return 0 if self.failures == 0 else 1


def workdir(name):
    base = os.environ.get("KALVORY_RELIABILITY_DIR") or tempfile.gettempdir()
    path = tempfile.mkdtemp(prefix="kalvory-%s-" % name, dir=base)
    return path


def cleanup(path):
    if os.environ.get("KALVORY_KEEP_WORK") != "1":
        shutil.rmtree(path, ignore_errors=True)


def require_programs():
    for program in (CLI,):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s: build first (make build)" % program)
