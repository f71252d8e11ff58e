#!/usr/bin/env python3
"""A recording kept as the game goes replays whatever befalls it, in the real window (under
Xvfb) and the real terminal program (in tmux), each case its own run:

- full_disk_<program>: the recording's 48 KiB tmpfs (a private mount namespace) has room for
  one page of it, and a --fast replay of 11 KB of key changes is recorded into it. The write
  that meets the full disk is shown (the terminal's notice under the screens; the window's one
  line on stderr), play goes on, and the file as it is then replays and agrees, line for line,
  with the start of the replayed game. Once the filler is removed the file is brought up to
  date on its own, whole, and after quitting (status 0) it holds the whole replay.
- full_at_quit_<program>: the disk is still full when the player quits: one line says the
  recording could not be finished, the status is 1, and the file still replays and agrees
  with the start of the game.
- <signal>_<program>, for SIGHUP, SIGTERM and SIGINT and the window, the terminal and the
  runner: sent 0.4 s after the recording's last update, the signal ends the program through
  its own end, and the recording holds the frames played since (the window then exits 0, as
  for a closed window; the terminal and the runner die of the signal, as a shell expects).
- blocked_<signal>_terminal: the terminal's output is a pseudo-terminal nobody reads, filled
  by redraws until the program blocks writing to it; SIGTERM or SIGHUP then ends it within a
  second, its recording written whole.
- second_writer: while the terminal program records into a file, the terminal and the window
  with --force and the runner are refused with one line, and the first plays on and finishes
  its recording; once it has ended, --force replaces the finished file.
- symlink: the recording's path is replaced, while the terminal records, by a link to another
  file: the link is not followed (the other file stays as it was), the recording is written
  whole in its place and replays.

usage: recording_faults.py --case NAME --headless PATH [--window PATH] [--term PATH]"""

import argparse
import fcntl
import itertools
import os
import platform
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers"))
import virtual_display  # noqa: E402

CLOCK = "12:34:56"
DEADLINE_SECONDS = 30
# A tmpfs of 12 pages, 11 of them taken: the recording gets one page, far less than the replay.
DISK_SIZE = "48k"
FILLER_BYTES = 11 * 4096
# In a private mount namespace: the small disk on FOLDER, filled; the shell's process number
# (its /proc root sees the mount) in OUTSIDE; then the program, its stderr, its status and the
# recording as it was left, copied out before the mount goes with the namespace.
MOUNT_SCRIPT = r"""
set -e
folder=$1; fill=$2; outside=$3; size=$4; shift 4
mount -t tmpfs -o size="$size" zq-faults "$folder"
head -c "$fill" /dev/zero > "$folder/filler"
echo $$ > "$outside/namespace.pid"
set +e
"$@" 2> "$outside/stderr"
status=$?
cp "$folder/game.keys" "$outside/game.keys"
echo $status > "$outside/status.part" && mv "$outside/status.part" "$outside/status"
"""


class Failure(Exception):
    pass


def wait_until(what, check, seconds=DEADLINE_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    raise Failure("waited %d s for %s" % (seconds, what))


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except OSError:
        return None


def key_lines(text):
    """The lines that give keys: holds and waits, in order."""
    return [line for line in text.split("\n") if line.startswith(("hold ", "wait "))]


def split_count(line):
    """(what, count) of a hold or wait line; None for a line cut short."""
    words = line.split(" ")
    if len(words) != (3 if words[0] == "hold" else 2) or not words[-1].isdigit():
        return None
    return " ".join(words[:-1]), int(words[-1])


def agreement(recorded, replayed, whole):
    """Why `recorded` is not the start of `replayed` (the replay whole, if `whole`), or ''.
    The last line of the part recorded may be a run still going: its count may differ."""
    mine, theirs = key_lines(recorded), key_lines(replayed)
    if not mine:
        return "it holds no keys"
    for number, line in enumerate(mine):
        if not split_count(line):
            return "key line %d is cut: %r" % (number + 1, line)
    if whole and len(mine) < len(theirs):
        return "%d key lines of the replay's %d" % (len(mine), len(theirs))
    if not whole and len(mine) > len(theirs):
        return "more key lines than the replay"
    last = min(len(mine), len(theirs)) - 1
    if mine[:last] != theirs[:last]:
        at = next(i for i in range(last) if mine[i] != theirs[i])
        return "key line %d is %r, the replay's %r" % (at + 1, mine[at], theirs[at])
    (kind, count), (their_kind, their_count) = split_count(mine[last]), split_count(theirs[last])
    if kind != their_kind or (count < their_count if whole else count > their_count):
        return "key line %d is %r, the replay's %r" % (last + 1, mine[last], theirs[last])
    return ""


def replays(headless, path):
    run = subprocess.run([headless, "--keys", "@" + path, "--state"], capture_output=True,
                         text=True, timeout=120)
    return "" if run.returncode == 0 else "it does not replay: %s" % run.stderr.strip()


class Game:
    """One program run in the small disk's namespace."""

    def __init__(self, work, command, headless):
        self.work = work
        self.folder = os.path.join(work, "disk")
        os.mkdir(self.folder)
        self.recording = os.path.join(self.folder, "game.keys")
        self.headless = headless
        self.launch = ["unshare", "-m", "sh", "-c", MOUNT_SCRIPT, "sh", self.folder,
                       str(FILLER_BYTES), work, DISK_SIZE] + command + [
                           "--clock", CLOCK, "--record", self.recording]

    def inside(self, path):
        """A path in the namespace's mount, seen through its shell's root."""
        pid = read_text(os.path.join(self.work, "namespace.pid"))
        return "/proc/%s/root%s" % (pid.strip(), path) if pid else None

    def recording_now(self):
        """A copy of the recording as the disk holds it now."""
        copy = os.path.join(self.work, "now.keys")
        shutil.copyfile(self.inside(self.recording), copy)
        return copy

    def status(self):
        text = read_text(os.path.join(self.work, "status"))
        return int(text) if text else None

    def stderr(self):
        return read_text(os.path.join(self.work, "stderr")) or ""

    def wait_for_end(self):
        wait_until("the program to end", lambda: self.status() is not None)
        return self.status()


class TerminalGame(Game):
    def __init__(self, work, program, replay, headless):
        super().__init__(work, [program, "--replay", replay, "--fast"], headless)
        self.socket = "zq-faults-%d" % os.getpid()
        environment = ["env", "TERM=tmux-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"]
        # A row under the screens, where the notice is one line.
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "game",
                  " ".join("'%s'" % word.replace("'", "'\\''")
                           for word in environment + self.launch))

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                              capture_output=True, text=True, timeout=30).stdout

    def shows(self, words):
        self.pane = self.tmux("capture-pane", "-p", "-t", "game")
        return words in self.pane

    def write_failure_shown(self):
        try:
            wait_until("the notice of the full disk",
                       lambda: self.shows("cannot write recording"))
        except Failure as failure:
            raise Failure("%s; the pane shows %r, stderr %r" % (failure, self.pane,
                                                                 self.stderr())) from None

    def write_failure_gone(self):
        wait_until("the notice to go", lambda: not self.shows("cannot write recording"))

    def quit(self):
        self.tmux("send-keys", "-t", "game", "q")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class WindowGame(Game):
    def __init__(self, work, program, replay, headless):
        super().__init__(work, [program, "--replay", replay, "--fast"], headless)
        started = virtual_display.start_xvfb()
        if started is None:
            raise Failure("no Xvfb could be started")
        self.server, self.display = started
        home = os.path.join(work, "home")
        os.mkdir(home)
        environment = dict(os.environ, DISPLAY=self.display, SDL_RENDER_DRIVER="software",
                           HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        self.process = subprocess.Popen(self.launch, env=environment, cwd=work,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        start_new_session=True)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], capture_output=True, text=True,
                              timeout=30, env=dict(os.environ, DISPLAY=self.display)).stdout

    def write_failure_shown(self):
        wait_until("the window's line of the full disk",
                   lambda: "No space left on device" in self.stderr())

    def write_failure_gone(self):
        pass  # shown only in the picture

    def quit(self):
        window = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                              "^zovrantequimbles$").split()
        if not window:
            raise Failure("no window appeared")
        self.xdotool("windowfocus", "--sync", window[0])
        self.xdotool("key", "Escape")

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        virtual_display.stop(self.server)


def full_disk(game, replay_text, space_returns, program_name):
    game.write_failure_shown()
    # Play goes on, and what the file holds meanwhile replays.
    held = game.recording_now()
    for fault in (replays(game.headless, held),
                  agreement(read_text(held), replay_text, whole=False)):
        if fault:
            raise Failure("while the disk is full, the recording: " + fault)
    if len(read_text(held)) > 4096:
        raise Failure("the recording outgrew the disk's one page: the disk was not full")
    if space_returns:
        os.remove(game.inside(os.path.join(game.folder, "filler")))
        wait_until("the recording to be written whole", lambda: not agreement(
            read_text(game.recording_now()), replay_text, whole=True))
        game.write_failure_gone()
    game.quit()
    status = game.wait_for_end()
    errors = game.stderr()
    final = os.path.join(game.work, "game.keys")
    if space_returns:
        # The window says the failure once as it begins; the terminal only shows it.
        said = ["zovrantequimbles: cannot write recording '%s': No space left on device" % game.recording]
        expected_lines = said if program_name == "window" else []
        if status != 0 or errors.splitlines() != expected_lines:
            raise Failure("status %s, stderr %r" % (status, errors))
    else:
        ending = ("the recording '%s' could not be finished (No space left on device)"
                  % game.recording)
        if status != 1 or not errors.endswith("\n") or ending not in errors.splitlines()[-1]:
            raise Failure("status %s, expected 1; stderr %r" % (status, errors))
    for fault in (replays(game.headless, final),
                  agreement(read_text(final), replay_text, whole=space_returns)):
        if fault:
            raise Failure("after quitting, the recording: " + fault)


def replay_cut_mid_line(headless, program, work):
    """A game of many key changes, 11 KB of recording in half a minute of play, whose
    recording by `program` the full disk cuts in the middle of a line, where a cut line is no
    recording: its first lines are made longer until it is."""
    version = subprocess.run([program, "--version"], capture_output=True, text=True,
                             check=True, timeout=30).stdout.strip()
    replay = os.path.join(work, "replay.keys")
    for first_wait, tap in itertools.product((5, 50, 500), ("a", "start", "select", "start+a")):
        subprocess.run([headless, "--clock", CLOCK, "--keys", "start wait %d %s wait 60 " %
                        (first_wait, tap) + " ".join(["up down left right"] * 150),
                        "--record", replay], check=True, timeout=120)
        text = read_text(replay)
        recorded = "# recorded by " + version + text[text.index("\n"):]
        cut = 4096
        if recorded[cut - 1] not in "\n0123456789" and recorded[cut] != "\n":
            return replay
    raise Failure("no first wait puts the disk's end in the middle of a line")


WRITE_CALL = {"x86_64": "1", "aarch64": "64"}.get(platform.machine(), "1")
# What a shell says of a child a signal ended, on its stderr.
SHELL_WORDS = {signal.SIGHUP: "Hangup\n", signal.SIGTERM: "Terminated\n", signal.SIGINT: ""}

# --- signals -------------------------------------------------------------------------------

# The program, its stderr and its status, the status read once it is whole.
PLAIN_SCRIPT = r"""
outside=$1; shift
echo $$ > "$outside/namespace.pid"
"$@" 2> "$outside/stderr"
echo $? > "$outside/status.part" && mv "$outside/status.part" "$outside/status"
"""
# Since the last update: enough for the frames it adds to show, far less than the second
# between updates.
SIGNAL_AFTER_UPDATE_SECONDS = 0.4
# What a loaded machine still plays of the frames due meanwhile.
FRAMES_PLAYED_AT_LEAST = 12


def recorded_frames(path):
    """The frames a recording holds, or None while it is no whole recording."""
    text = read_text(path)
    if text is None:
        return None
    total = 0
    for line in key_lines(text):
        counted = split_count(line)
        if counted is None:
            return None
        total += counted[1]
    return total


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            text = read_text("/proc/%s/stat" % entry)
            if text and int(text[text.rindex(")") + 2:].split()[1]) == pid:
                found.append(int(entry))
    return found


def after_an_update(recording):
    """Waits for an update of the recording that adds frames, then for a moment in which
    no other comes; the frames it holds then."""
    def changed(before):
        def check():
            frames = recorded_frames(recording)
            return frames if frames and frames != before else None
        return check
    frames = wait_until("the recording's first update", changed(None))
    for _ in range(10):
        frames = wait_until("an update of the recording", changed(frames))
        time.sleep(SIGNAL_AFTER_UPDATE_SECONDS)
        if recorded_frames(recording) == frames:
            return frames
    raise Failure("no quiet moment between the recording's updates")


class SignalledGame:
    """The window or the terminal program, recording, in a shell that keeps its status."""

    def __init__(self, work, program, kind):
        self.work = work
        self.recording = os.path.join(work, "game.keys")
        command = ["sh", "-c", PLAIN_SCRIPT, "sh", work, program, "--clock", CLOCK,
                   "--record", self.recording]
        self.cleanup = []
        if kind == "term":
            self.socket = "zq-faults-%d" % os.getpid()
            environment = ["env", "TERM=tmux-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"]
            self.tmux("new-session", "-d", "-x", "80", "-y", "24", "-s", "game",
                      " ".join("'%s'" % word.replace("'", "'\\''")
                               for word in environment + command))
            self.cleanup.append(lambda: self.tmux("kill-server"))
        else:
            started = virtual_display.start_xvfb()
            if started is None:
                raise Failure("no Xvfb could be started")
            server, display = started
            self.cleanup.append(lambda: virtual_display.stop(server))
            home = os.path.join(work, "home")
            os.mkdir(home)
            process = subprocess.Popen(
                command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                start_new_session=True,
                env=dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="software", HOME=home,
                         XDG_CONFIG_HOME=os.path.join(home, "config")))

            def end():
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            self.cleanup.insert(0, end)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                              capture_output=True, text=True, timeout=30).stdout

    def program_pid(self):
        shell = wait_until("the shell", lambda: read_text(os.path.join(self.work,
                                                                       "namespace.pid")))
        found = wait_until("the program", lambda: children(int(shell)))
        return found[0]

    def status(self):
        text = read_text(os.path.join(self.work, "status"))
        return int(text) if text else None

    def close(self):
        for step in self.cleanup:
            step()


def signalled(program_name, program, headless, signal_number, work):
    name = signal.Signals(signal_number).name
    if program_name == "runner":
        recording = os.path.join(work, "game.keys")
        process = subprocess.Popen([headless, "--clock", CLOCK, "--frames", "8000000",
                                    "--record", recording], cwd=work,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            # Written once, at the end: there is no update to wait for.
            time.sleep(0.5)
            process.send_signal(signal_number)
            _, errors = process.communicate(timeout=DEADLINE_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if process.returncode != -signal_number or errors:
            raise Failure("status %s, expected death by %s; stderr %r"
                          % (process.returncode, name, errors))
        frames = recorded_frames(recording)
        if not frames:
            raise Failure("the recording holds %r frames" % frames)
        fault = replays(headless, recording)
        if fault:
            raise Failure("the recording: " + fault)
        return
    game = SignalledGame(work, program, program_name)
    try:
        pid = game.program_pid()
        before = after_an_update(game.recording)
        os.kill(pid, signal_number)
        status = wait_until("the program to end", lambda: game.status() is not None and True)
        status = game.status()
    finally:
        game.close()
    expected = 0 if program_name == "window" else 128 + signal_number
    errors = read_text(os.path.join(work, "stderr"))
    if program_name != "window" and errors.endswith(SHELL_WORDS[signal_number]):
        errors = errors[:len(errors) - len(SHELL_WORDS[signal_number])]
    if status != expected or errors.strip("\n"):
        raise Failure("status %s, expected %s; stderr %r" % (status, expected, errors))
    after = recorded_frames(game.recording)
    if after is None or after < before + FRAMES_PLAYED_AT_LEAST:
        raise Failure("the recording holds %s frames, %s before %s, %.1f s before it"
                      % (after, before, name, SIGNAL_AFTER_UPDATE_SECONDS))
    fault = replays(headless, game.recording)
    if fault:
        raise Failure("the recording: " + fault)


def blocked_output(program, headless, signal_number, work):
    """The terminal program on a pseudo-terminal whose other end stops reading."""
    name = signal.Signals(signal_number).name
    recording = os.path.join(work, "game.keys")
    controller, terminal = pty.openpty()

    def resize(columns, rows):
        fcntl.ioctl(controller, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    resize(80, 24)
    process = subprocess.Popen(
        [program, "--clock", CLOCK, "--record", recording], stdin=terminal, stdout=terminal,
        stderr=subprocess.PIPE, cwd=work, start_new_session=True,
        env=dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", LANG="C.UTF-8"))
    os.close(terminal)
    try:
        # Read until the recording holds frames: the game is on.
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not recorded_frames(recording) and time.monotonic() < deadline:
            if select.select([controller], [], [], 0.05)[0]:
                os.read(controller, 65536)
        before = recorded_frames(recording)
        if not before:
            raise Failure("the recording never held frames")
        # Then nothing more is read; each resize redraws everything until a write blocks.

        def blocked():
            # In write(2) to its standard output.
            call = (read_text("/proc/%d/syscall" % process.pid) or "").split()
            return call[:2] == [WRITE_CALL, "0x1"] or None
        # Resizes are taken a tenth of a second apart.
        sizes = itertools.cycle([(100, 30), (80, 24)])
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not blocked() and time.monotonic() < deadline:
            resize(*next(sizes))
            process.send_signal(signal.SIGWINCH)
            time.sleep(0.12)
        if not blocked():
            raise Failure("the program never blocked writing to its terminal")
        time.sleep(0.2)
        sent = time.monotonic()
        process.send_signal(signal_number)
        try:
            process.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        took = time.monotonic() - sent
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(controller)
    if took > 1.0:
        raise Failure("ended %.1f s after %s, blocked writing" % (took, name))
    if process.returncode != -signal_number:
        raise Failure("status %s, expected death by %s" % (process.returncode, name))
    after = recorded_frames(recording)
    if after is None or after < before:
        raise Failure("the recording holds %s frames, %s before" % (after, before))
    fault = replays(headless, recording)
    if fault:
        raise Failure("the recording: " + fault)
    return "ended %.2f s after %s" % (took, name)


def terminal_recording(program, work):
    game = SignalledGame(work, program, "term")
    before = after_an_update(game.recording)
    return game, before


def quit_terminal(game, headless):
    game.tmux("send-keys", "-t", "game", "q")
    wait_until("the program to end", lambda: game.status() is not None and True)
    if game.status() != 0 or read_text(os.path.join(game.work, "stderr")):
        raise Failure("the first program: status %s, stderr %r"
                      % (game.status(), read_text(os.path.join(game.work, "stderr"))))
    fault = replays(headless, game.recording)
    if fault:
        raise Failure("the recording: " + fault)


def second_writer(programs, headless, work):
    game, before = terminal_recording(programs["term"], work)
    try:
        refused = "the recording '%s' is being written by another program" % game.recording
        others = [("the terminal with --force", [programs["term"], "--force"], 2),
                  ("the runner", [headless, "--frames", "10"], 1)]
        if programs.get("window"):
            others.append(("the window with --force", [programs["window"], "--force"], 2))
        for what, command, status in others:
            run = subprocess.run(command + ["--record", game.recording], capture_output=True,
                                 text=True, timeout=60, stdin=subprocess.DEVNULL)
            if run.returncode != status or run.stderr.count("\n") != 1 or \
                    refused not in run.stderr:
                raise Failure("%s: status %s, expected %s; stderr %r"
                              % (what, run.returncode, status, run.stderr))
        # The first plays on, its recording its own.
        wait_until("the next update", lambda: (recorded_frames(game.recording) or 0) > before)
        quit_terminal(game, headless)
    finally:
        game.close()
    run = subprocess.run([programs["term"], "--force", "--record", game.recording],
                         capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    if refused in run.stderr:
        raise Failure("a finished recording is refused to --force: %r" % run.stderr)


def symlink(programs, headless, work):
    victim = os.path.join(work, "victim")
    with open(victim, "w") as file:
        file.write("precious\n")
    game, before = terminal_recording(programs["term"], work)
    try:
        link = game.recording + ".link"
        os.symlink(victim, link)
        os.rename(link, game.recording)
        wait_until("the recording to be written whole in the link's place",
                   lambda: os.path.isfile(game.recording) and
                   not os.path.islink(game.recording))
        quit_terminal(game, headless)
    finally:
        game.close()
    if read_text(victim) != "precious\n":
        raise Failure("the link's target was written: %r" % read_text(victim)[:80])
    if (recorded_frames(game.recording) or 0) <= before:
        raise Failure("the recording holds %s frames, %s before"
                      % (recorded_frames(game.recording), before))


CASES = {
    "full_disk_terminal": ("term", TerminalGame, True),
    "full_disk_window": ("window", WindowGame, True),
    "full_at_quit_terminal": ("term", TerminalGame, False),
    "full_at_quit_window": ("window", WindowGame, False),
}


SIGNALS = {"sighup": signal.SIGHUP, "sigterm": signal.SIGTERM, "sigint": signal.SIGINT}
for signal_name, signal_number in SIGNALS.items():
    for program_name, option in (("terminal", "term"), ("window", "window"),
                                 ("runner", "headless")):
        CASES["%s_%s" % (signal_name, program_name)] = (
            option, "signalled", (program_name if program_name != "terminal" else "term",
                                  signal_number))
for signal_name in ("sighup", "sigterm"):
    CASES["blocked_%s_terminal" % signal_name] = ("term", "blocked", SIGNALS[signal_name])


CASES["second_writer"] = ("term", "second_writer", None)
CASES["symlink"] = ("term", "symlink", None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--headless", required=True)
    parser.add_argument("--window")
    parser.add_argument("--term")
    args = parser.parse_args()
    for name in ("headless", "window", "term"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    program_name, kind, detail = CASES[args.case]
    program = os.path.abspath(getattr(args, program_name))
    with tempfile.TemporaryDirectory(prefix="zq-recording-faults-") as work:
        said = None
        try:
            if kind == "signalled":
                said = signalled(detail[0], program, args.headless, detail[1], work)
            elif kind == "blocked":
                said = blocked_output(program, args.headless, detail, work)
            elif kind == "second_writer":
                second_writer({"term": args.term, "window": args.window}, args.headless, work)
            elif kind == "symlink":
                symlink({"term": args.term}, args.headless, work)
        except Failure as failure:
            print("FAIL %s: %s" % (args.case, failure))
            return 1
        if kind in ("signalled", "blocked", "second_writer", "symlink"):
            print("ok   %s%s" % (args.case, ": " + said if said else ""))
            return 0
        space_returns = detail
        replay = replay_cut_mid_line(args.headless, program, work)
        game = kind(work, program, replay, args.headless)
        try:
            full_disk(game, read_text(replay), space_returns, program_name)
        except Failure as failure:
            print("FAIL %s: %s" % (args.case, failure))
            return 1
        finally:
            game.close()
    print("ok   %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
