#!/usr/bin/env python3
"""Every program that writes a file for the user, against every kind of target it may be
given: a new file, a file to replace, a symbolic link, links planted where a temporary could
go, a FIFO, a local socket, a character device, standard output, a read-only folder, a full
file system, a folder renamed mid-run, a run ended by SIGINT, SIGTERM or SIGHUP, and writers
racing into one file; and the window's own line when its X display goes away. After each row:
the exit status, the one line on stderr and its reason, what the target is afterwards (kind,
link, bytes, mode) and that no temporary is left. Every program's --help into /dev/full and
into a closed stdout must fail with one line; the window whose X display goes away ends with its
own line and status 5, its recording written first. What a run cannot force (a link planted at
the very temporary name, every name taken, a folder renamed between open and commit) is
tests/support/output_file_test.cpp's.

usage: output_targets.py [--headless PATH] [--ndspack PATH] [--window PATH] [--term PATH]
Rows of a program not given are skipped; rows that need what this machine cannot do (mknod
without root, a file system mounted in a private namespace) say so and are skipped."""

import argparse
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers"))
import virtual_display  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIME_LIMIT_SECONDS = 120
CLOCKS = ["12:34:56", "01:02:03", "23:59:59", "07:00:00", "10:10:10", "18:30:00", "00:00:01",
          "15:15:15"]


class Writer:
    """One program that writes a file: how to run it to write variant `n` to a path, and the
    bytes that run must give."""

    def __init__(self, name, program, arguments):
        self.name = name
        self.program = program
        self.arguments = arguments  # (target, variant) -> argument list
        self.expected = {}

    def command(self, target, variant=0):
        return [self.program] + self.arguments(target, variant)

    def bytes_of(self, variant, scratch):
        if variant not in self.expected:
            path = os.path.join(scratch, "%s-expected-%d" % (self.name, variant))
            run = subprocess.run(self.command(path, variant), capture_output=True,
                                 timeout=TIME_LIMIT_SECONDS, cwd=scratch)
            if run.returncode != 0:
                raise SystemExit("%s: the plain run failed: %r" % (self.name, run.stderr))
            with open(path, "rb") as made:
                self.expected[variant] = made.read()
            os.remove(path)
        return self.expected[variant]


def headless_writer(program, frames=1):
    return Writer("headless", program, lambda target, variant: [
        "--clock", CLOCKS[variant % len(CLOCKS)], "--frames", str(frames), "--png", target])


def recording_writer(program):
    # Written once, at the end: standard output and a FIFO's reader get one whole recording.
    return Writer("recording", program, lambda target, variant: [
        "--clock", CLOCKS[variant % len(CLOCKS)], "--keys", "start right*3 wait 5",
        "--record", target])


def ndspack_writer(program, scratch):
    programs = []
    for variant in range(len(CLOCKS)):
        path = os.path.join(scratch, "arm9-%d.bin" % variant)
        with open(path, "wb") as image:
            image.write(bytes([variant]) * (2048 + 512 * variant))
        programs.append(path)
    arm7 = os.path.join(scratch, "arm7.bin")
    with open(arm7, "wb") as image:
        image.write(b"\x5a" * 512)
    return Writer("ndspack", program, lambda target, variant: [
        "--arm9", programs[variant], "--arm9-address", "0x02000000", "--arm7", arm7,
        "--arm7-address", "0x037F8000", "--icon", os.path.join(SOURCE, "assets", "icon.png"),
        "--output", target])


# --- what is left in a folder ------------------------------------------------------------

def temporaries(folder, planted=()):
    """Names in `folder` that look like a temporary of ours or of an older form."""
    return sorted(name for name in os.listdir(folder) if name not in planted and
                  (name.startswith(".") or ".tmp-" in name or name.endswith(".partial")))


def kind_of(path):
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return "missing"
    for test, name in [(stat.S_ISLNK, "link"), (stat.S_ISREG, "file"), (stat.S_ISFIFO, "fifo"),
                       (stat.S_ISCHR, "chardev"), (stat.S_ISDIR, "folder"),
                       (stat.S_ISSOCK, "socket")]:
        if test(mode):
            return name
    return "other"


def read(path):
    with open(path, "rb") as file:
        return file.read()


class Row:
    def __init__(self, name):
        self.name = name
        self.faults = []

    def report(self):
        print("%s %s%s" % ("FAIL" if self.faults else "ok  ", self.name,
                           "".join("\n     " + fault for fault in self.faults)), flush=True)

    def expect(self, condition, fault):
        if not condition:
            self.faults.append(fault)

    def expect_run(self, run, status, reason=None):
        errors = run.stderr.decode("utf-8", "replace")
        if status == 0:
            self.expect(run.returncode == 0 and errors == "",
                        "status %s, stderr %r" % (run.returncode, errors))
            return
        self.expect(run.returncode == status, "status %s, expected %s" % (run.returncode, status))
        self.expect(errors.count("\n") == 1 and errors.endswith("\n"),
                    "stderr is not one line: %r" % errors)
        self.expect(reason in errors, "stderr lacks %r: %r" % (reason, errors))


# Where every program runs: a faulty one writes its strays there, never into the tree.
WORK_FOLDER = None


class Rows(list):
    """The rows checked so far; each is reported as it is done."""

    def append(self, row):
        row.report()
        super().append(row)


def run(command, **kwargs):
    """subprocess.run, but a run past the time limit is killed with all it started (the shell
    of a private mount and the program in it), so that its pipes close."""
    if "stdout" not in kwargs and "stderr" not in kwargs:
        kwargs["capture_output"] = True
    kwargs.setdefault("cwd", WORK_FOLDER)
    capture = kwargs.pop("capture_output", False)
    if capture:
        kwargs["stdout"] = kwargs["stderr"] = subprocess.PIPE
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True,
                          **kwargs) as process:
        try:
            output, errors = process.communicate(timeout=TIME_LIMIT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            output, errors = process.communicate()
        return subprocess.CompletedProcess(command, process.returncode, output or b"",
                                           errors or b"")


# --- private mounts -----------------------------------------------------------------------

# Mounts a 4 KiB tmpfs on FOLDER, fills FILL bytes of it, makes the folders named in MAKE
# (the window's screenshot folder), mounts it read-only if MODE is ro, runs the command in it,
# and lists what is left in it into REPORT before the mount goes with the namespace.
MOUNT_SCRIPT = r"""
set -e
folder=$1; fill=$2; make=$3; mode=$4; report=$5; shift 5
mount -t tmpfs -o size=4k,nr_inodes=64 zq-test "$folder"
[ "$fill" = 0 ] || head -c "$fill" /dev/zero > "$folder/filler" 2>/dev/null || true
[ -z "$make" ] || mkdir "$folder/$make"
[ "$mode" = ro ] && mount -o remount,ro "$folder"
set +e
cd "$folder"
"$@"
status=$?
(cd "$folder" && find . -mindepth 1 | sort) > "$report"
exit $status
"""


def unshare_prefix():
    """The command that runs the rest in a private mount namespace, or None if this machine
    cannot make one (no privilege for it, as in some containers)."""
    for prefix in (["unshare", "-m"], ["unshare", "-rm"]):
        with tempfile.TemporaryDirectory(prefix="zq-mount-probe-") as outer:
            folder = os.path.join(outer, "mount")
            os.mkdir(folder)
            probe = subprocess.run(prefix + ["sh", "-c", MOUNT_SCRIPT, "sh", folder, "0", "",
                                             "ro", os.path.join(outer, "report"), "true"],
                                   capture_output=True)
        if probe.returncode == 0:
            return prefix
    return None


def in_small_file_system(prefix, folder, fill, mode, report, command, **kwargs):
    return run(prefix + ["sh", "-c", MOUNT_SCRIPT, "sh", folder, str(fill), "", mode, report] +
               command, **kwargs)


def left_in(report):
    if not os.path.exists(report):
        return ["(no report)"]
    return [line[2:] for line in read(report).decode().split("\n") if line]


# --- the rows -------------------------------------------------------------------------------

def plain_rows(writer, scratch, rows):
    """Targets made before the run; one run each."""
    expected = writer.bytes_of(0, scratch)

    def case(name, prepare, check, status=0, reason=None, output=None, stdout=None):
        folder = tempfile.mkdtemp(prefix="zq-target-", dir=scratch)
        row = Row("%s: %s" % (writer.name, name))
        target, planted = prepare(folder)
        out = open(stdout(folder), "wb") if stdout else subprocess.PIPE
        try:
            result = run(writer.command(target), stdout=out, stderr=subprocess.PIPE)
        finally:
            if stdout:
                out.close()
        row.expect_run(result, status, reason)
        check(row, folder, target, result)
        row.expect(not temporaries(folder, planted),
                   "temporaries left: %s" % temporaries(folder, planted))
        rows.append(row)

    def is_output(row, path, mode=None):
        row.expect(kind_of(path) == "file", "%s is a %s" % (path, kind_of(path)))
        if kind_of(path) == "file":
            row.expect(read(path) == expected, "%s does not hold the output" % path)
            if mode is not None:
                have = stat.S_IMODE(os.stat(path).st_mode)
                row.expect(have == mode, "mode %o, expected %o" % (have, mode))

    def new_file(folder):
        return os.path.join(folder, "out"), ()
    case("a new file takes the umask's mode", new_file,
         lambda row, folder, target, _: is_output(row, target, 0o644 & ~current_umask()))

    def private_file(folder):
        target = os.path.join(folder, "out")
        with open(target, "wb") as old:
            old.write(b"old contents, longer than nothing")
        os.chmod(target, 0o600)
        return target, ()
    case("a replaced file keeps its mode", private_file,
         lambda row, folder, target, _: is_output(row, target, 0o600))

    def link_to_file(folder):
        with open(os.path.join(folder, "real"), "wb") as old:
            old.write(b"old")
        os.chmod(os.path.join(folder, "real"), 0o640)
        os.symlink("real", os.path.join(folder, "out"))
        return os.path.join(folder, "out"), ()

    def link_kept(row, folder, target, _):
        row.expect(kind_of(target) == "link" and os.readlink(target) == "real",
                   "the link is now a %s" % kind_of(target))
        is_output(row, os.path.join(folder, "real"), 0o640)
    case("a symbolic link is kept and its target replaced", link_to_file, link_kept)

    def planted_links(folder):
        # The names older versions used for their temporaries, each a link to a victim.
        victim = os.path.join(folder, "victim")
        with open(victim, "wb") as file:
            file.write(b"precious")
        planted = ("out.partial", "out.tmp-XXXXXX", ".out", ".partial")
        for name in planted:
            os.symlink("victim", os.path.join(folder, name))
        return os.path.join(folder, "out"), planted

    def victim_untouched(row, folder, target, _):
        row.expect(read(os.path.join(folder, "victim")) == b"precious", "the victim was written")
        is_output(row, target)
    case("links planted at temporary names are never followed", planted_links,
         victim_untouched)

    received = []

    def fifo(folder):
        target = os.path.join(folder, "out")
        os.mkfifo(target)
        threading.Thread(target=lambda: received.append(read(target)), daemon=True).start()
        return target, ()

    def fifo_check(row, folder, target, _):
        for _ in range(100):
            if received:
                break
            time.sleep(0.05)
        row.expect(kind_of(target) == "fifo", "the FIFO is now a %s" % kind_of(target))
        row.expect(received == [expected], "the FIFO's reader did not get the output")
    case("a FIFO is written, not replaced", fifo, fifo_check)

    streamed = []

    def unix_socket(folder):
        target = os.path.join(folder, "out.sock")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(target)
        listener.listen(1)
        listener.settimeout(TIME_LIMIT_SECONDS)

        def receive():
            with listener, listener.accept()[0] as connection:
                data = b""
                while chunk := connection.recv(65536):
                    data += chunk
                streamed.append(data)
        threading.Thread(target=receive, daemon=True).start()
        return target, ()

    def socket_check(row, folder, target, _):
        for _ in range(100):
            if streamed:
                break
            time.sleep(0.05)
        row.expect(stat.S_ISSOCK(os.lstat(target).st_mode), "the socket is now a %s" %
                   kind_of(target))
        row.expect(streamed == [expected], "the socket's listener did not get the output")
    case("a local socket is written, not replaced", unix_socket, socket_check)

    def device(folder):
        target = os.path.join(folder, "null")
        os.mknod(target, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        return target, ()

    def device_check(row, folder, target, _):
        status = os.lstat(target)
        row.expect(stat.S_ISCHR(status.st_mode) and status.st_rdev == os.makedev(1, 3),
                   "the device is now a %s" % kind_of(target))
    if can_mknod(scratch):
        case("a character device is written, not replaced", device, device_check)
    else:
        print("SKIP %s: a character device: mknod needs root" % writer.name)

    def dash(folder):
        return "-", ()
    case("- is standard output", dash,
         lambda row, folder, target, result: row.expect(result.stdout == expected,
                                                        "stdout does not hold the output"))

    def dev_stdout(folder):
        # /dev/stdout's own kind of link, in the test's folder: a program that replaced links
        # would replace this one, not the system's.
        os.symlink("/proc/self/fd/1", os.path.join(folder, "stdout-link"))
        return os.path.join(folder, "stdout-link"), ("stdout-link",)
    case("a link to /proc/self/fd/1, as /dev/stdout, into a file", dev_stdout,
         lambda row, folder, target, _: is_output(row, os.path.join(folder, "stdout")),
         stdout=lambda folder: os.path.join(folder, "stdout"))

    def directory(folder):
        os.mkdir(os.path.join(folder, "out"))
        return os.path.join(folder, "out"), ()
    case("a folder is refused", directory,
         lambda row, folder, target, _: row.expect(os.listdir(target) == [], "wrote in it"),
         status=2, reason="it is a directory")


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def can_mknod(scratch):
    path = os.path.join(scratch, "mknod-probe")
    try:
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
    except OSError:
        return False
    os.remove(path)
    return True


def small_file_system_rows(writer, scratch, prefix, rows, refused_status):
    """A read-only folder and a full file system, each a 4 KiB tmpfs of its own."""
    for name, fill, mode, status, reason in [
            ("a read-only folder", 0, "ro", 2, "Read-only file system"),
            ("a full file system", 4096, "rw", refused_status, "No space left on device")]:
        row = Row("%s: %s" % (writer.name, name))
        folder = tempfile.mkdtemp(prefix="zq-mount-", dir=scratch)
        report = folder + ".left"
        result = in_small_file_system(prefix, folder, fill, mode, report,
                                      writer.command(os.path.join(folder, "out")))
        row.expect_run(result, status, reason)
        left = left_in(report)
        row.expect(left == (["filler"] if fill else []), "left in the folder: %s" % left)
        rows.append(row)


def dev_full_rows(writer, scratch, rows, refused_status):
    """Where no small file system can be made: a full device, directly (one made here, as the
    system's /dev/full is no thing to risk) and as standard output."""
    if can_mknod(scratch):
        row = Row("%s: a full device" % writer.name)
        full = os.path.join(tempfile.mkdtemp(prefix="zq-full-", dir=scratch), "full")
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        row.expect_run(run(writer.command(full)), refused_status, "No space left on device")
        row.expect(stat.S_ISCHR(os.lstat(full).st_mode), "the device is now a %s" % kind_of(full))
        rows.append(row)
    row = Row("%s: - into /dev/full" % writer.name)
    with open("/dev/full", "wb") as full:
        result = run(writer.command("-"), stdout=full, stderr=subprocess.PIPE)
    row.expect_run(result, refused_status, "No space left on device")
    rows.append(row)


def long_run_rows(program, scratch, rows):
    """The runner's PNG is open from the start of a run: the run is ended or its folder is
    renamed while the temporary exists."""
    long_writer = headless_writer(program, frames=2000000)
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(signal_number).name
        row = Row("headless: ended by %s mid-run" % name)
        folder = tempfile.mkdtemp(prefix="zq-signal-", dir=scratch)
        target = os.path.join(folder, "out.png")
        with open(target, "wb") as old:
            old.write(b"old")
        process = subprocess.Popen(long_writer.command(target), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   cwd=WORK_FOLDER)
        row.expect(wait_for_temporary(folder), "no temporary appeared")
        process.send_signal(signal_number)
        try:
            _, errors = process.communicate(timeout=TIME_LIMIT_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            _, errors = process.communicate()
        row.expect(process.returncode == -signal_number,
                   "status %s, expected death by %s" % (process.returncode, name))
        row.expect(read(target) == b"old", "the target changed")
        row.expect(not temporaries(folder), "temporaries left: %s" % temporaries(folder))
        rows.append(row)

    row = Row("headless: folder renamed mid-run")
    short_writer = headless_writer(program, frames=3000)
    expected = short_writer.bytes_of(0, scratch)
    folder = tempfile.mkdtemp(prefix="zq-rename-", dir=scratch)
    process = subprocess.Popen(short_writer.command(os.path.join(folder, "out.png")),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, cwd=WORK_FOLDER)
    appeared = wait_for_temporary(folder)
    # Held still while its folder moves, so that the rename surely falls mid-run.
    process.send_signal(signal.SIGSTOP)
    moved = folder + "-moved"
    os.rename(folder, moved)
    process.send_signal(signal.SIGCONT)
    _, errors = process.communicate(timeout=TIME_LIMIT_SECONDS)
    row.expect(appeared, "no temporary appeared")
    row.expect(process.returncode == 0, "status %s: %r" % (process.returncode, errors))
    row.expect(os.listdir(moved) == ["out.png"], "in the renamed folder: %s" % os.listdir(moved))
    if os.path.exists(os.path.join(moved, "out.png")):
        row.expect(read(os.path.join(moved, "out.png")) == expected, "wrong bytes")
    row.expect(not os.path.exists(folder), "the old name came back")
    rows.append(row)


def wait_for_temporary(folder):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if temporaries(folder):
            return True
        time.sleep(0.005)
    return False


def parallel_rows(writer, scratch, rows, rounds):
    """Eight writers at once into one file: the file is always one writer's whole output."""
    row = Row("%s: eight writers into one file, %d rounds" % (writer.name, rounds))
    expected = [writer.bytes_of(variant, scratch) for variant in range(len(CLOCKS))]
    folder = tempfile.mkdtemp(prefix="zq-race-", dir=scratch)
    target = os.path.join(folder, "shared")
    for _ in range(rounds):
        processes = [subprocess.Popen(writer.command(target, variant), stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                      cwd=WORK_FOLDER)
                     for variant in range(len(CLOCKS))]
        for process in processes:
            _, errors = process.communicate(timeout=TIME_LIMIT_SECONDS)
            row.expect(process.returncode == 0, "a writer failed: %r" % errors)
        row.expect(read(target) in expected, "the file is no writer's whole output")
        row.expect(not temporaries(folder), "temporaries left: %s" % temporaries(folder))
    rows.append(row)


def standard_output_rows(name, program, arguments, rows):
    """What a program prints is checked: a full disk or a closed stdout is an error."""
    for what, words in arguments:
        row = Row("%s: %s into /dev/full" % (name, what))
        with open("/dev/full", "wb") as full:
            row.expect_run(run([program] + words, stdout=full, stderr=subprocess.PIPE), 1,
                           "cannot write standard output: No space left on device")
        rows.append(row)
        row = Row("%s: %s with stdout closed" % (name, what))
        closed = run([program] + words, stderr=subprocess.PIPE, stdout=None,
                     preexec_fn=lambda: os.close(1))
        row.expect_run(closed, 1, "cannot write standard output: Bad file descriptor")
        rows.append(row)


def window_rows(window, scratch, prefix, rows):
    """F12 in a window whose folder is read-only or full: the window says why on one line,
    leaves nothing behind and plays on."""
    started = virtual_display.start_xvfb()
    if started is None:
        print("SKIP window: no Xvfb could be started")
        return
    server, display = started
    try:
        for name, fill, mode, reason in [
                ("F12 in a read-only folder", 0, "ro", "Read-only file system"),
                ("F12 in a full file system", 4096, "rw", "No space left on device")]:
            row = Row("window: %s" % name)
            folder = tempfile.mkdtemp(prefix="zq-window-", dir=scratch)
            report = folder + ".left"
            # Screenshots go into the pictures folder's zovrantequimbles/, here the mount's;
            # settings into a home of the test's own.
            home = tempfile.mkdtemp(prefix="zq-home-", dir=scratch)
            environment = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="software",
                               HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                               XDG_PICTURES_DIR=folder)
            # A session of its own, so that the shell and the window go together if need be.
            process = subprocess.Popen(
                prefix + ["sh", "-c", MOUNT_SCRIPT, "sh", folder, str(fill), "zovrantequimbles",
                          mode, report, window, "--clock", CLOCKS[0]],
                env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                stdin=subprocess.DEVNULL, cwd=WORK_FOLDER, start_new_session=True)
            errors = []
            reader = threading.Thread(target=lambda: errors.append(process.stderr.read()),
                                      daemon=True)
            reader.start()
            output = b""
            try:
                xdotool(display, "search", "--sync", "--onlyvisible", "--name",
                        "^zovrantequimbles$")
                window_id = xdotool(display, "search", "--onlyvisible", "--name",
                                    "^zovrantequimbles$").split()
                row.expect(bool(window_id), "no window appeared")
                if window_id:
                    xdotool(display, "windowfocus", "--sync", window_id[0])
                    xdotool(display, "key", "F12")
                    # Its line comes when the screenshot has failed; Esc then ends it.
                    deadline = time.monotonic() + 60
                    while process.poll() is None and time.monotonic() < deadline:
                        xdotool(display, "key", "Escape")
                        try:
                            process.wait(timeout=3)
                        except subprocess.TimeoutExpired:
                            pass
                output = process.stdout.read() if process.poll() is not None else b""
            finally:
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
                    row.expect(False, "the window did not end on Esc")
            reader.join(timeout=10)
            row.expect(process.returncode == 0, "status %s" % process.returncode)
            text = errors[0].decode("utf-8", "replace") if errors else ""
            row.expect(text.count("\n") == 1 and reason in text and "cannot write PNG" in text,
                       "stderr %r" % text)
            row.expect(output == b"", "printed %r" % output)
            left = left_in(report)
            row.expect(left == (["filler"] if fill else []) + ["zovrantequimbles"],
                       "left in the folder: %s" % left)
            rows.append(row)
    finally:
        virtual_display.stop(server)


def lost_display_row(window, rows, headless=None):
    """The X display going away mid-game: the window ends with its own line and status 5,
    not Xlib's message, its recording written whole first."""
    row = Row("window: the display lost mid-game")
    recording = os.path.join(WORK_FOLDER, "lost-display.keys")
    started = virtual_display.start_xvfb()
    if started is None:
        print("SKIP window: no Xvfb could be started")
        return
    server, display = started
    process = subprocess.Popen([window, "--clock", CLOCKS[0], "--record", recording],
                               cwd=WORK_FOLDER,
                               env=dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="software",
                                        HOME=WORK_FOLDER,
                                        XDG_CONFIG_HOME=os.path.join(WORK_FOLDER, "config")),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        xdotool(display, "search", "--sync", "--onlyvisible", "--name", "^zovrantequimbles$")
        virtual_display.stop(server)
        output, errors = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, errors = process.communicate()
    finally:
        virtual_display.stop(server)
    row.expect(process.returncode == 5, "status %s, expected 5" % process.returncode)
    row.expect(errors == b"zovrantequimbles: lost the connection to the display\n",
               "stderr %r" % errors)
    # Written at the end, not only at the last second's update: it holds the frames up to the
    # display's loss, which the runner plays through.
    if headless and os.path.exists(recording):
        replayed = subprocess.run([headless, "--keys", "@" + recording, "--state"],
                                  capture_output=True, text=True, timeout=60)
        row.expect(replayed.returncode == 0 and '"frame":' in replayed.stdout and
                   '"frame":0,' not in replayed.stdout,
                   "the recording holds no frames or does not replay: %s %s"
                   % (replayed.stdout[:40], replayed.stderr.strip()))
    row.expect(os.path.exists(recording), "no recording was written")
    rows.append(row)


def xdotool(display, *arguments):
    try:
        return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                              capture_output=True, text=True, timeout=30).stdout
    except subprocess.TimeoutExpired:
        return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--headless")
    parser.add_argument("--ndspack")
    parser.add_argument("--window")
    parser.add_argument("--term")
    args = parser.parse_args()
    for name in ("headless", "ndspack", "window", "term"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    # A umask that is not the usual one shows whether new files take it.
    os.umask(0o027)
    rows = Rows()
    global WORK_FOLDER
    with tempfile.TemporaryDirectory(prefix="zq-output-targets-") as scratch:
        WORK_FOLDER = tempfile.mkdtemp(prefix="zq-work-", dir=scratch)
        prefix = unshare_prefix()
        if prefix is None:
            print("SKIP read-only folder and full file system rows: no private mount "
                  "namespace here; /dev/full stands in for a full disk")
        writers = []
        if args.headless:
            writers.append((headless_writer(args.headless), 1))
            writers.append((recording_writer(args.headless), 1))
        if args.ndspack:
            writers.append((ndspack_writer(args.ndspack, scratch), 2))
        for writer, refused_status in writers:
            plain_rows(writer, scratch, rows)
            if prefix:
                small_file_system_rows(writer, scratch, prefix, rows, refused_status)
            dev_full_rows(writer, scratch, rows, refused_status)
            parallel_rows(writer, scratch, rows, rounds=3 if writer.name == "headless" else 10)
        if args.headless:
            long_run_rows(args.headless, scratch, rows)
            standard_output_rows("headless", args.headless,
                                 [("--help", ["--help"]),
                                  ("--state --text", ["--clock", CLOCKS[0], "--state",
                                                      "--text"])], rows)
        if args.ndspack:
            standard_output_rows("ndspack", args.ndspack, [("--help", ["--help"])], rows)
        if args.term:
            standard_output_rows("term", args.term, [("--help", ["--help"])], rows)
        if args.window:
            standard_output_rows("window", args.window, [("--help", ["--help"])], rows)
            if prefix:
                window_rows(args.window, scratch, prefix, rows)
            lost_display_row(args.window, rows, args.headless)
    failed = [row for row in rows if row.faults]
    print("%d rows, %d failed" % (len(rows), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
