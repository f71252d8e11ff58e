#!/usr/bin/env python3
"""Figures for recordings: the size of a recording per minute of play, and how fast the
headless runner replays one (frames a second). The games are soak-script's, generated whole
(walks, bumps, held keys, diagonals, cancelling keys, Start during the found-kitten animation,
games in a row), recorded by the runner with --record and replayed from the recording alone.

usage: recording_figures.py --runner PATH --soak-script PATH [--games N] [--chains N]"""

import argparse
import gzip
import os
import subprocess
import sys
import tempfile
import time

FRAMES_PER_SECOND = 59.8261
CLOCK = "12:34:56"


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], result.stderr.strip()))
    return result.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--soak-script", required=True)
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--chains", type=int, default=3)
    args = parser.parse_args()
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
