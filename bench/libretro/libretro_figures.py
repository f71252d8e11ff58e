#!/usr/bin/env python3
"""Figures for the libretro core: its size for each system (stripped, as a package ships it),
the frames a second it runs at alone (in libretro-probe, drawing every frame) and inside
RetroArch unthrottled (vsync and audio sync off, on a virtual X display; without run-ahead and
with two frames of it, in the same instance and in a second one), and the size of a save
state and the time to load one after 1 minute, 1 hour and 10 hours of play, in the process
that saved it (the game copied whole; run-ahead's state too) and in another (its recording
replayed), fresh from a file and loaded over and over from the same bytes. The play is
soak-script's generated games (walks, bumps, held keys, Start during the ending, games in a
row), pressed through the input callback; each loaded state must give the frame of never
stopping.

usage: libretro_figures.py --core SO --probe PROBE --soak-script PATH
                           [--cross NAME=CORE:STRIP ...] [--frames N]"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "helpers"))
import virtual_display  # noqa: E402

FRAMES_PER_SECOND = 59.8261
FIXED = ["--option", "zovrantequimbles_clock=fixed time", "--option",
         "zovrantequimbles_clock_hour=12", "--option", "zovrantequimbles_clock_minute=34",
         "--option", "zovrantequimbles_clock_second=56", "--option", "zovrantequimbles_repeat=off"]


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], result.stderr.strip()[-500:]))
    return result.stdout


def stripped_size(path, strip, work):
    copy = Path(work) / ("stripped-" + Path(path).name)
    shutil.copy(path, copy)
    run([strip, "--strip-unneeded", str(copy)])
    return os.path.getsize(path), os.path.getsize(copy)


def value(output, key):
    for line in output.splitlines():
        if line.startswith(key + " "):
            return float(line.split()[1])
    sys.exit("no %s in: %s" % (key, output))


def retroarch_rate(core, work, frames, settings=""):
    """Frames a second inside RetroArch: two runs of different lengths, so start-up cancels;
    `settings` are more lines of its configuration."""
    started = virtual_display.start_xvfb()
    if started is None:
        sys.exit("no virtual X display could be started")
    server, display = started
    try:
        config = Path(work) / "retroarch.cfg"
        config.write_text('video_driver = "gl"\nvideo_gpu_screenshot = "false"\n'
                          'audio_driver = "null"\ncore_info_cache_enable = "false"\n'
                          'config_save_on_exit = "false"\nvideo_vsync = "false"\n'
                          'audio_sync = "false"\n' + settings)
        environment = {"HOME": work, "DISPLAY": display, "PATH": "/usr/bin:/bin",
                       "XDG_RUNTIME_DIR": work}
        took = {}
        for count in (frames // 10, frames):
            best = None
            for _ in range(3):
                begun = time.perf_counter()
                run(["retroarch", "--config", str(config), "-L", core,
                     "--max-frames=%d" % count], env=environment, timeout=600)
                spent = time.perf_counter() - begun
                best = spent if best is None else min(best, spent)
            took[count] = best
        return (frames - frames // 10) / (took[frames] - took[frames // 10])
    finally:
        virtual_display.stop(server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--core", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--soak-script", required=True)
    parser.add_argument("--cross", action="append", default=[],
                        help="NAME=CORE:STRIP, another system's core and its strip")
    parser.add_argument("--frames", type=int, default=6000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zq-libretro-bench-") as work:
        print("core size (as built / stripped):")
        for name, core, strip in [("x86-64 Linux", args.core, "strip")] + [
                (entry.split("=", 1)[0], *entry.split("=", 1)[1].split(":", 1))
                for entry in args.cross]:
            built, stripped = stripped_size(core, strip, work)
            print("  %-14s %8d / %8d bytes  %s" % (name, built, stripped, Path(core).name))

        probe = [args.probe, args.core, *FIXED]
        alone = value(run(probe + ["--time-run", str(args.frames)]), "frames-per-second")
        print("frames a second, alone in libretro-probe (every frame drawn): %.0f" % alone)
        inside = retroarch_rate(args.core, work, args.frames)
        print("frames a second, inside RetroArch unthrottled (Xvfb, Mesa's GL): %.0f" % inside)
        for label, secondary in (("in the same instance", "false"),
                                 ("in a second instance", "true")):
            ahead = retroarch_rate(args.core, work, args.frames,
                                   'run_ahead_enabled = "true"\nrun_ahead_frames = "2"\n'
                                   'run_ahead_secondary_instance = "%s"\n' % secondary)
            print("  with two frames of run-ahead %s: %.0f" % (label, ahead))

        script = Path(work) / "games.script"
        hour = int(3600 * FRAMES_PER_SECOND)
        run([args.soak_script, "--seed", "1", "--games", "8000", "--clock", "12:34:56",
             "--script", str(script)])
        for label, frames in (("1 minute", int(60 * FRAMES_PER_SECOND)), ("1 hour", hour),
                              ("10 hours", 10 * hour)):
            state = Path(work) / "state"
            straight = Path(work) / "straight.ppm"
            loaded = Path(work) / "loaded.ppm"
            instant = Path(work) / "instant.state"
            # In the same process: the state just saved and run-ahead's, loaded at once.
            same = run(probe + ["--keys", "@%s" % script, "--run", str(frames),
                                "--save", str(state), "--context", "same-instance",
                                "--save", str(instant), "--context", "normal",
                                *["--time-load", str(state)] * 5,
                                "--context", "same-instance",
                                *["--time-load", str(instant)] * 5, "--context", "normal",
                                "--time-loads", "200", str(state),
                                "--context", "same-instance",
                                "--time-loads", "200", str(instant), "--context", "normal",
                                "--at", str(frames), "--run", "30", "--frame", str(straight)])
            loads = [float(line.split()[1]) * 1e6 for line in same.splitlines()
                     if line.startswith("load-seconds ")]
            print("in the process that saved them, after %s: a state of %d bytes loaded in "
                  "%.0f us (best of 5 fresh from a file; worst %.0f us), run-ahead's of %d bytes "
                  "in %.0f us (worst %.0f us)" % (label, state.stat().st_size, min(loads[:5]),
                                                  max(loads[:5]), instant.stat().st_size,
                                                  min(loads[5:10]), max(loads[5:10])))
            for kind, each in (("a state", sorted(loads[10:210])),
                               ("run-ahead's", sorted(loads[210:410]))):
                print("  %s loaded 200 times from the same bytes in memory, as rewind and "
                      "run-ahead load: median %.0f us, 9 in 10 under %.0f us, worst %.0f us" % (
                          kind, each[100], each[180], each[-1]))
            times = [value(run(probe + ["--keys", "@%s" % script, "--time-load", str(state),
                                        "--at", str(frames), "--run", "30", "--frame",
                                        str(loaded)]), "load-seconds") for _ in range(3)]
            if loaded.read_bytes() != straight.read_bytes():
                sys.exit("the state of %s did not load to the frame of never stopping" % label)
            print("save state after %s of play (%d frames): %d bytes, loaded in another "
                  "process in %.3f s (best of 3; worst %.3f s)" % (
                      label, frames, state.stat().st_size, min(times), max(times)))


if __name__ == "__main__":
    main()
