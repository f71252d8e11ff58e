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

usage: recording_faults.py --case NAME --headless PATH [--window PATH] [--term PATH]"""

import argparse
import itertools
import os
import shutil
import signal
import subprocess
import sys
import tempfile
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


CASES = {
    "full_disk_terminal": ("term", TerminalGame, True),
    "full_disk_window": ("window", WindowGame, True),
    "full_at_quit_terminal": ("term", TerminalGame, False),
    "full_at_quit_window": ("window", WindowGame, False),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--headless", required=True)
    parser.add_argument("--window")
    parser.add_argument("--term")
    args = parser.parse_args()
    program_name, kind, space_returns = CASES[args.case]
    program = getattr(args, program_name)
    with tempfile.TemporaryDirectory(prefix="zq-recording-faults-") as work:
        replay = replay_cut_mid_line(args.headless, program, work)
        game = kind(work, os.path.abspath(program), replay, args.headless)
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
