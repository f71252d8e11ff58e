#!/usr/bin/env python3
"""The core in RetroArch itself, on a virtual X display: run headlessly for a number of frames,
RetroArch saves the core's frame as a PNG, which must be the runner's picture: without content
the title; with a recording as content, past its end, the recording's last frame; with the side
by side layout set in its core options file, both screens side by side. With rewind and two
frames of run-ahead on, RetroArch must say neither is unavailable and still show the runner's
frames; told through its network commands, it must save a state of the core's format and load
it after a restart."""

import argparse
import os
import json
import socket
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "helpers"))
import png_image  # noqa: E402
import virtual_display  # noqa: E402

CLOCK = "12:34:56"
COMMAND_PORT = 55355 + os.getpid() % 1000
DEADLINE_SECONDS = 60


class Failure(Exception):
    pass


rgb = png_image.read_rgb


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--core", "--info-dir", "--headless", "--out"):
        parser.add_argument(flag, required=True)
    arguments = parser.parse_args()
    out = Path(arguments.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    started = virtual_display.start_xvfb()
    if started is None:
        print("FAIL: no virtual X display could be started")
        return 1
    server, display = started
    failures = []
    try:
        home = Path(tempfile.mkdtemp(prefix="retroarch-home-", dir=out))
        # RetroArch copies the core into TMPDIR's retroarch_temp for run-ahead, by default one
        # folder for every RetroArch of the machine: another one starting or ending meanwhile
        # replaces or removes the copy this one runs, which then crashes.
        (home / "tmp").mkdir()

        def runner(name, *flags):
            png = out / (name + "-runner.png")
            result = subprocess.run([arguments.headless, *map(str, flags), "--png", str(png)],
                                    capture_output=True, text=True, timeout=60)
            if result.returncode != 0:
                raise Failure("the runner failed: " + result.stderr.strip())
            return rgb(png)

        def retroarch(name, frames, content=None, settings=(), options=()):
            config = out / (name + ".cfg")
            lines = ['video_driver = "gl"', 'video_gpu_screenshot = "false"',
                     'audio_driver = "null"', 'core_info_cache_enable = "false"',
                     'config_save_on_exit = "false"',
                     'libretro_info_path = "%s"' % arguments.info_dir, *settings]
            if options:
                opts = out / (name + "-options.cfg")
                opts.write_text("".join('%s = "%s"\n' % pair for pair in options))
                lines += ['global_core_options = "true"', 'core_options_path = "%s"' % opts]
            config.write_text("\n".join(lines) + "\n")
            shot = out / (name + "-retroarch.png")
            command = ["retroarch", "--verbose", "--config", str(config), "-L", arguments.core,
                       "--max-frames=%d" % frames, "--max-frames-ss",
                       "--max-frames-ss-path=%s" % shot]
            if content:
                command.append(str(content))
            environment = {"HOME": str(home), "DISPLAY": display, "PATH": "/usr/bin:/bin",
                           "XDG_RUNTIME_DIR": str(home), "TMPDIR": str(home / "tmp")}
            result = subprocess.run(command, capture_output=True, text=True, timeout=120,
                                    env=environment)
            (out / (name + ".log")).write_text(result.stdout + result.stderr)
            if result.returncode != 0 or not shot.exists():
                raise Failure("%s: RetroArch ended with %d and no screenshot (log in %s)" % (
                    name, result.returncode, out))
            return rgb(shot), subprocess.run(
                ["identify", "-format", "%wx%h", str(shot)], capture_output=True, text=True,
                check=True).stdout, result.stdout + result.stderr

        def command_session(name, commands, done, settings):
            """RetroArch with the recording, told `commands` once it plays; ends it once done()."""
            config = out / (name + ".cfg")
            config.write_text("\n".join([
                'video_driver = "gl"', 'audio_driver = "null"', 'config_save_on_exit = "false"',
                'core_info_cache_enable = "false"', 'quit_press_twice = "false"',
                'libretro_info_path = "%s"' % arguments.info_dir, *settings]) + "\n")
            log_path = out / (name + ".log")
            with open(log_path, "w") as log:
                process = subprocess.Popen(
                    ["retroarch", "--verbose", "--config", str(config), "-L", arguments.core,
                     str(recording)], stdout=log, stderr=log,
                    env={"HOME": str(home), "DISPLAY": display, "PATH": "/usr/bin:/bin",
                         "XDG_RUNTIME_DIR": str(home), "TMPDIR": str(home / "tmp")})
            channel = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            channel.settimeout(0.5)
            try:
                deadline = time.monotonic() + DEADLINE_SECONDS
                playing = False
                while not playing and time.monotonic() < deadline:
                    channel.sendto(b"GET_STATUS", ("127.0.0.1", COMMAND_PORT))
                    try:
                        playing = b"PLAYING" in channel.recv(512)
                    except OSError:
                        pass
                if not playing:
                    raise Failure("%s: RetroArch did not start playing" % name)
                for command in commands:
                    channel.sendto(command.encode(), ("127.0.0.1", COMMAND_PORT))
                while not done() and time.monotonic() < deadline:
                    time.sleep(0.1)
                channel.sendto(b"QUIT", ("127.0.0.1", COMMAND_PORT))
                process.wait(timeout=DEADLINE_SECONDS)
            finally:
                channel.close()
                if process.poll() is None:
                    process.kill()
                    process.wait()
            return process.returncode, log_path.read_text()

        def check(name, function):
            try:
                function()
                print("PASS", name)
            except Failure as failure:
                print("FAIL %s: %s" % (name, failure))
                failures.append(name)

        def title():
            picture, size, _ = retroarch("title", 40)
            if size != "256x384" or picture != runner("title", "--clock", CLOCK,
                                                      "--frames", 40):
                raise Failure("the frame without content is not the runner's title (%s)" % size)
        check("without content, the title", title)

        recording = out / "game.keys"
        keys = "wait 20 start wait 12 right*3 down*4 left*2 up+right"
        subprocess.run([arguments.headless, "--clock", CLOCK, "--keys", keys, "--record",
                        str(recording)], check=True, timeout=60)
        length = json.loads(subprocess.run(
            [arguments.headless, "--keys", "@" + str(recording), "--state"],
            capture_output=True, text=True, check=True).stdout)["frame"]

        def content():
            # With rewind and two frames of run-ahead, which load a state every frame: the
            # frames are still the runner's.
            picture, size, log = retroarch("content", length + 60, recording,
                                           settings=['rewind_enable = "true"',
                                                     'run_ahead_enabled = "true"',
                                                     'run_ahead_frames = "2"',
                                                     'libretro_directory = "%s"' %
                                                     Path(arguments.core).parent])
            if size != "256x384" or picture != runner("content", "--keys", "@%s" % recording,
                                                      "--frames", 60):
                raise Failure("past the recording's end, not the runner's last frame (%s)" % size)
            for refusal in ("Rewind unavailable", "Run-Ahead unavailable",
                            "Run-Ahead has been disabled", "cannot load"):
                if refusal in log:
                    raise Failure("RetroArch said %r" % refusal)
        check("a recording as content, past its end, with rewind and run-ahead", content)

        def side_by_side():
            picture, size, _ = retroarch("side", length + 10, recording,
                                         options=[("zovrantequimbles_layout", "side by side")])
            both = runner("side", "--keys", "@%s" % recording, "--frames", 10)
            row, half = 256 * 3, len(both) // 2
            expected = b"".join(both[y * row:(y + 1) * row] + both[half + y * row:
                                                                  half + (y + 1) * row]
                                for y in range(192))
            if size != "512x192" or picture != expected:
                raise Failure("the side by side option did not give both screens side by side"
                              " (%s)" % size)
        check("the layout set in the core options file", side_by_side)

        def save_and_load():
            states = out / "states"
            states.mkdir()
            settings = ['network_cmd_enable = "true"', 'network_cmd_port = "%d"' % COMMAND_PORT,
                        'savestate_directory = "%s"' % states, 'state_slot = "1"',
                        'savestate_file_compression = "false"',
                        'libretro_directory = "%s"' % Path(arguments.core).parent]
            state = states / "game.state1"
            first, log = command_session("save", ["SAVE_STATE"], lambda: state.exists(),
                                         settings)
            data = state.read_bytes() if state.exists() else b""
            if b"ZQSTATE\n\x03\x00\x00\x00" not in data:
                raise Failure("RetroArch wrote no state of the core's format: %s" % log[-300:])
            loaded = lambda: "Loading state" in (out / "load.log").read_text()
            _, log = command_session("load", ["LOAD_STATE"], loaded, settings)
            if "cannot load" in log or "Failed to load" in log:
                raise Failure("the state did not load after a restart: " + log[-300:])
        check("a save state saved, and loaded after a restart", save_and_load)
    finally:
        virtual_display.stop(server)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
