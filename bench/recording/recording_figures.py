#!/usr/bin/env python3
"""Figures for recordings: the size of a recording per minute of play, and how fast the
headless runner replays one (frames a second). The games are soak-script's, generated whole
(walks, bumps, held keys, diagonals, cancelling keys, Start during the found-kitten animation,
games in a row), recorded by the runner with --record and replayed from the recording alone.

With --window and --term, what keeping a recording costs the window (under Xvfb) and the
terminal (under tmux) after a minute and after ten hours of busy play: each replays such a game
--fast with --record, then plays on at the DS's pace with a tap every half second; over the
next 30 seconds, the bytes it had the system write to disk (write_bytes in /proc/PID/io) and
its CPU (user and system time) per second.

usage: recording_figures.py --runner PATH --soak-script PATH [--games N] [--chains N]
                            [--window PATH] [--term PATH]"""

import argparse
import gzip
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "helpers"))

FRAMES_PER_SECOND = 59.8261
CLOCK = "12:34:56"


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], result.stderr.strip()))
    return result.stdout


def busy_game(hours):
    """Taps in the four directions, one every eight frames, for `hours` of play."""
    taps = int(hours * 3600 * FRAMES_PER_SECOND) // 32
    return ("clock %s\nstart\nright*%d down*%d left*%d up*%d\n" % ((CLOCK,) + (taps,) * 4),
            8 + taps * 32)


def recorded_frames(path):
    with open(path) as recorded:
        return sum(int(n) for n in re.findall(r"^(?:wait|hold \S+) (\d+)$", recorded.read(), re.M))


def process_costs(pid):
    with open("/proc/%d/io" % pid) as io:
        written = int(re.search(r"^write_bytes: (\d+)$", io.read(), re.M).group(1))
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return written, (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def live_costs(work, name, hours, start, tap, stop):
    """Starts a program with start(replayed, recording) -> pid, waits for it to hand over,
    then measures; tap() presses a key, stop() ends it."""
    script, frames = busy_game(hours)
    replayed = os.path.join(work, name + "-replayed.keys")
    recording = os.path.join(work, name + ".keys")
    with open(replayed, "w") as out:
        out.write(script)
    pid = start(replayed, recording)
    try:
        deadline = time.monotonic() + 600
        while not os.path.exists(recording) or recorded_frames(recording) <= frames:
            if time.monotonic() > deadline:
                sys.exit("%s: the replay did not end in time" % name)
            time.sleep(1)
        written, cpu = process_costs(pid)
        started = time.monotonic()
        while time.monotonic() - started < 30:
            tap()
            time.sleep(0.5)
        written_after, cpu_after = process_costs(pid)
        seconds = time.monotonic() - started
    finally:
        stop()
    print("%s after %s of play (recording %d bytes): %.0f bytes written to disk a second, "
          "%.2f %% of a core" % (name.split("-")[0], "%g hours" % hours if hours >= 1 else
                                "a minute", os.path.getsize(recording),
                                (written_after - written) / seconds,
                                100 * (cpu_after - cpu) / seconds))


def terminal_costs(term, work):
    for hours in (1 / 60, 10):
        name = "terminal-%g" % hours
        socket = "zq-bench-%d-%s" % (os.getpid(), name)
        tmux = lambda *words: subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *words],
                                             capture_output=True, text=True)
        pid_file = os.path.join(work, name + ".pid")

        def start(replayed, recording):
            command = " ".join(shlex.quote(w) for w in [
                term, "--replay", replayed, "--fast", "--record", recording])
            tmux("new-session", "-d", "-x", "80", "-y", "24", "-s", "bench",
                 "env TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8 sh -c "
                 + shlex.quote("echo $$ > %s; exec %s" % (shlex.quote(pid_file), command)))
            for _ in range(200):
                if os.path.exists(pid_file) and open(pid_file).read().strip():
                    return int(open(pid_file).read())
                time.sleep(0.05)
            sys.exit("the terminal did not start")

        live_costs(work, name, hours, start, lambda: tmux("send-keys", "-t", "bench", "Right"),
                   lambda: tmux("kill-server"))


def window_costs(window, work):
    import virtual_display
    started = virtual_display.start_xvfb()
    if started is None:
        sys.exit("no Xvfb could be started")
    server, display = started
    environment = dict(os.environ, DISPLAY=display, HOME=work,
                       XDG_CONFIG_HOME=os.path.join(work, "config"))
    try:
        for hours in (1 / 60, 10):
            process = []

            def start(replayed, recording):
                process.append(subprocess.Popen(
                    [window, "--replay", replayed, "--fast", "--record", recording],
                    env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                return process[0].pid

            def tap():
                subprocess.run(["xdotool", "search", "--name", "^zovrantequimbles$", "windowfocus",
                                "key", "Right"], env=environment, capture_output=True)

            def stop():
                process[0].terminate()
                process[0].wait()

            live_costs(work, "window-%g" % hours, hours, start, tap, stop)
    finally:
        virtual_display.stop(server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--soak-script", required=True)
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--chains", type=int, default=3)
    parser.add_argument("--window")
    parser.add_argument("--term")
    args = parser.parse_args()
    if args.window or args.term:
        with tempfile.TemporaryDirectory(prefix="zq-recording-bench-", dir=os.getcwd()) as work:
            if args.term:
                terminal_costs(args.term, work)
            if args.window:
                window_costs(args.window, work)
    with tempfile.TemporaryDirectory(prefix="zq-recording-bench-") as work:
        total_frames = total_bytes = total_gzip = 0
        best_rates = []
        for chain in range(1, args.chains + 1):
            script = os.path.join(work, "chain%d.script" % chain)
            recording = os.path.join(work, "chain%d.keys" % chain)
            run([args.soak_script, "--seed", str(chain), "--games", str(args.games),
                 "--clock", CLOCK, "--script", script])
            run([args.runner, "--clock", CLOCK, "--keys", "@" + script, "--record", recording])
            with open(recording, "rb") as file:
                data = file.read()
            frames = int(run([args.runner, "--keys", "@" + recording, "--state"])
                         .split('"frame":', 1)[1].split(",", 1)[0])
            timings = []
            for _ in range(3):
                started = time.perf_counter()
                run([args.runner, "--keys", "@" + recording])
                timings.append(time.perf_counter() - started)
            rate = frames / min(timings)
            best_rates.append(rate)
            minutes = frames / FRAMES_PER_SECOND / 60
            print("chain %d: %d games, %d frames (%.1f min of play), recording %d bytes "
                  "(%.0f bytes/min, %.0f gzipped), replayed at %.0f frames/s"
                  % (chain, args.games, frames, minutes, len(data), len(data) / minutes,
                     len(gzip.compress(data)) / minutes, rate))
            total_frames += frames
            total_bytes += len(data)
            total_gzip += len(gzip.compress(data))
        minutes = total_frames / FRAMES_PER_SECOND / 60
        print("recording size: %.0f bytes per minute of play (%.0f gzipped), over %.1f minutes"
              % (total_bytes / minutes, total_gzip / minutes, minutes))
        print("runner replay speed: %.0f frames/s (%.0f times the DS's pace), the slowest "
              "chain's best of three runs" % (min(best_rates), min(best_rates) / FRAMES_PER_SECOND))


if __name__ == "__main__":
    main()
