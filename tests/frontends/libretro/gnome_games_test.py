#!/usr/bin/env python3
"""GNOME Games plays the core: started on a virtual X display with the core's folder on
LIBRETRO_PLUGIN_PATH, it must list the game from the core's descriptor; started again with
--uid for that game, it must run the core (its retro-runner loads our library) and show the
title screen, every colour of the runner's title on the screen. GNOME Games scales the picture
to its window, so the pixels themselves are not compared."""

import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "helpers"))
import png_image  # noqa: E402
import virtual_display  # noqa: E402

DEADLINE_SECONDS = 60
UID = "libretro-zovrantequimbles.libretro"


class Failure(Exception):
    pass


def colours(rgb):
    return {rgb[i:i + 3] for i in range(0, len(rgb), 3)}


def picture(path_or_display, display=None):
    if not display:
        return png_image.read_rgb(path_or_display)
    command = ["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"]
    return subprocess.run(command, capture_output=True, timeout=30).stdout


def wait_for(what, condition):
    deadline = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise Failure("GNOME Games did not %s within %d s" % (what, DEADLINE_SECONDS))


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--core", "--descriptor", "--headless", "--out"):
        parser.add_argument(flag, required=True)
    arguments = parser.parse_args()
    out = Path(arguments.out)
    shutil.rmtree(out, ignore_errors=True)
    cores, home = out / "cores", out / "home"
    cores.mkdir(parents=True)
    home.mkdir()
    shutil.copy(arguments.core, cores)
    shutil.copy(arguments.descriptor, cores)
    title = out / "title-runner.png"
    subprocess.run([arguments.headless, "--clock", "12:34:56", "--frames", "40", "--png",
                    str(title)], check=True, timeout=60)
    wanted = colours(picture(title))

    started = virtual_display.start_xvfb()
    if started is None:
        print("FAIL: no virtual X display could be started")
        return 1
    server, display = started
    environment = {"HOME": str(home), "XDG_RUNTIME_DIR": str(home), "DISPLAY": display,
                   "PATH": "/usr/bin:/bin:/usr/games", "LIBRETRO_PLUGIN_PATH": str(cores),
                   "NO_AT_BRIDGE": "1", "GTK_A11Y": "none", "GSETTINGS_BACKEND": "memory"}

    def start(*flags):
        log = open(out / "gnome-games.log", "a")
        return subprocess.Popen(["dbus-run-session", "--", "/usr/games/gnome-games", *flags],
                                env=environment, stdout=log, stderr=log,
                                start_new_session=True)

    def stop(process):
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def listed():
        database = home / ".local/share/gnome-games/database.sqlite3"
        if not database.exists():
            return False
        try:
            with sqlite3.connect(database) as connection:
                rows = connection.execute("select uid, uri from uris").fetchall()
        except sqlite3.Error:
            return False
        return any(uid == UID and str(cores) in uri for uid, uri in rows)

    def runner_loaded():
        for entry in Path("/proc").iterdir():
            try:
                if (entry.name.isdigit() and b"retro-runner" in (entry / "cmdline").read_bytes()
                        and str(cores).encode() in (entry / "cmdline").read_bytes()):
                    return True
            except OSError:
                continue
        return False

    failures = 0
    try:
        for name, flags, check in (
                ("lists the game", (), lambda: wait_for("list the game", listed)),
                ("runs it and shows the title", ("--uid", UID), lambda: (
                    wait_for("start the core", runner_loaded),
                    wait_for("show the title",
                             lambda: wanted <= colours(picture(None, display)))))):
            process = start(*flags)
            try:
                check()
                print("PASS", name)
            except Failure as failure:
                print("FAIL %s: %s" % (name, failure))
                failures += 1
            finally:
                subprocess.run(["import", "-display", display, "-window", "root",
                                str(out / ("%s.png" % name.split()[0]))], timeout=30)
                stop(process)
    finally:
        virtual_display.stop(server)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
