"""DeSmuME under Xvfb as a test DS: launch with a frozen clock, keys, screen captures.

Shared by the ROM's emulator tests and the DS benches; what any emulator's session needs is in
ds_session (and named here too, for the scripts that use this module alone). Every process
started here is ended by its own PID: Xvfb with SIGTERM, so that it removes its lock; the
emulator with SIGKILL, as its GTK ignores SIGTERM.

DeSmuME started with --arm9gdb=PORT holds the ARM9 at its first instruction until a debugger
(gdb_remote.GdbStub) lets it go; its stub cannot hold the ARM9 under the JIT. Its stub answers
as soon as its thread starts, but the emulator holds the ARM9 only after that, as its own
next step: a `go` that comes in between (on a loaded machine, now and then) is undone, and the
stub then takes the ARM9 for running and waits for ever for it to reach an interrupt. The
emulator makes its window after both, so connect() waits for the window.
"""
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ds_session  # noqa: E402
from ds_session import (CLOCK, LOOK_AGAIN_SECONDS, Processes, Symbols,  # noqa: E402
                        describe, fail_setup, free_port, where)
from gdb_remote import GdbStub  # noqa: E402
from screens import count_differences, diff_image, png_to_rgb, write_png  # noqa: E402

# What the emulator tests and benches take from here, this module's own and the session's.
__all__ = ["DESMUME", "KEYS", "missing_tools", "Emulator", "CLOCK", "LOOK_AGAIN_SECONDS",
           "Processes", "Symbols", "describe", "fail_setup", "free_port", "where", "GdbStub",
           "count_differences", "diff_image", "png_to_rgb", "write_png"]

DESMUME = "/usr/games/desmume"
# Room for the window: its menu bar and toolbar above the screens, a status bar below.
ROOT_WIDTH, ROOT_HEIGHT = 640, 560
KEYS = {"start": "Return", "up": "Up", "down": "Down", "left": "Left", "right": "Right"}


def missing_tools():
    return ds_session.missing_tools([DESMUME])


class Emulator:
    """DeSmuME playing a ROM on a display of its own, with a frozen clock."""

    def __init__(self, processes, rom, work, extra_arguments=(), gdb=False):
        """gdb: the ARM9's stub on a free port, for connect()."""
        self.gdb_port = free_port() if gdb else None
        if gdb:
            extra_arguments = [f"--arm9gdb={self.gdb_port}", *extra_arguments]
        self.display = ds_session.XDisplay(processes, ROOT_WIDTH, ROOT_HEIGHT)
        config = work / "config"
        (config / "desmume").mkdir(parents=True)
        (config / "desmume" / "desmume.ini").write_text(
            "[View]\nSwapScreens=false\n[Audio]\nEnabled=false\n")
        environment = ds_session.faked_clock(
            self.display.environment(dict(os.environ, XDG_CONFIG_HOME=str(config),
                                          HOME=str(work))))
        self.launched = time.monotonic()
        self.desmume = processes.start(
            [DESMUME, "--disable-sound", "--disable-limiter", *extra_arguments, str(rom)],
            stop=signal.SIGKILL, env=environment, stdout=open(work / "desmume.log", "w"),
            stderr=subprocess.STDOUT, cwd=work)

    def alive(self):
        return self.desmume.poll() is None

    def connect(self, seconds=20):
        """The ARM9's GDB stub, holding the ARM9 until go(); once the window is there, for a
        go to stay (see above)."""
        if self.gdb_port is None:
            raise ValueError("this session has no GDB stub")
        if self.display.wait_for_window("desmume", seconds, self.alive) is None:
            raise TimeoutError("DeSmuME exited before its window appeared" if not self.alive()
                               else f"DeSmuME's window did not appear in {seconds} s")
        return GdbStub(self.gdb_port, seconds)

    def focus(self, seconds):
        """Gives the emulator's window the keyboard; False if it never appears."""
        return self.display.focus("desmume", seconds, self.alive)

    def press(self, token, stub=None, symbols=None):
        self.display.press(KEYS[token], token, stub, symbols, self.alive)

    def wait_for(self, expected, seconds):
        """(screens, matched): see ds_session.XDisplay.wait_for."""
        return self.display.wait_for(expected, seconds, self.alive)

    def keep_display(self, path):
        return self.display.keep_display(path)
