"""melonDS as a test DS: configuration, a frozen clock, keys, its GDB stub, screen captures.

melonDS is built once a machine from its source tarball (melonds_build); a session runs that
build on a ROM with a configuration of its own, written by editing the whole file melonDS
writes on its first run (a partial one can make its writer throw, which ends the program).

    build = melonds_build.ensure_built(tarball)
    symbols = ds_session.Symbols(elf)        # names as nm demangles them
    flip = symbols.addresses["pgScreenFlipV()"]
    processes = ds_session.Processes()
    try:
        emulator = Melonds(processes, build, rom, work, gdb=True)   # interpreter, X display
        stub = emulator.connect()            # holds the ARM9 until stub.go()
        stub.set_breakpoint(flip)
        stub.go()
        stub.wait_stop(10)                   # "S05" at the breakpoint, or None (still running)
        frames = stub.word(symbols.addresses["vblanksCounted"])   # the replay build's count
        stub.clear_breakpoint(flip)
        stub.go()
        emulator.focus(20)
        emulator.press("start", stub, symbols)   # held until the game has read it
        picture, matched = emulator.wait_for(expected_rgb, 30)
    finally:
        processes.end_all()

While a breakpoint is set, the ARM9 may stop on it at any time: wait for that stop
(wait_stop) rather than interrupting (stop, press with a stub), which would take the
breakpoint's stop reply for its own.

Settings (keyword arguments of Melonds):
- jit: the JIT instead of the interpreter. melonDS's GDB stub does not run under the JIT, so
  gdb must be False with it; such a session is watched through its pictures alone.
- gdb: the ARM9's stub on a free port (`emulator.gdb_port`), and the ARM7's on another; a new
  connection holds the ARM9 until it is let go.
- display: on an Xvfb of its own (keys by xdotool, captures of the display, in which
  screens.ScreenFinder finds the two screens), or False for Qt's offscreen platform, with no
  X server at all (then read the screens from video memory through the stub:
  ds_session.upper_screen_in_memory).
- clock: the time of day the DS's clock shows, frozen with libfaketime (monotonic time runs
  on, so the unthrottled emulator is not held by its own frame limiter).

It runs unthrottled (LimitFPS = false), with the built-in free BIOS and direct boot, no OSD,
no filtering, whole-number scaling. Started with -f and no window manager, the two screens
stand at the display's top left with no menu bar; the finder does not rely on that. It ignores
SIGTERM, and with its ARM9 held by the stub SIGINT too: sessions end it with SIGKILL (it has
nothing worth keeping: its configuration is the session's own).
"""
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ds_session  # noqa: E402
import melonds_build  # noqa: E402
from gdb_remote import GdbStub  # noqa: E402

DISPLAY_WIDTH, DISPLAY_HEIGHT = 640, 480
WINDOW_CLASS = "melonDS"
# DS key: (Qt key code in [Instance0.Keyboard], the X key xdotool presses).
KEYS = {
    "start": (16777220, "Return"), "select": (16777219, "BackSpace"),
    "up": (16777235, "Up"), "down": (16777237, "Down"),
    "left": (16777234, "Left"), "right": (16777236, "Right"),
    "a": (88, "x"), "b": (90, "z"), "l": (81, "q"), "r": (87, "w"),
}
KEY_NAMES = {"start": "Start", "select": "Select", "up": "Up", "down": "Down", "left": "Left",
             "right": "Right", "a": "A", "b": "B", "l": "L", "r": "R"}


def missing_tools(display=True):
    return ds_session.missing_tools() if display else (
        [] if os.path.exists(ds_session.LIBFAKETIME) else [ds_session.LIBFAKETIME])


def toml_set(text, section, key, value):
    """text with `key = value` in [section] ("" for the top level), replaced or added. Values
    are written as TOML: booleans, numbers and strings."""
    if isinstance(value, bool):
        literal = "true" if value else "false"
    elif isinstance(value, (int, float)):
        literal = str(value)
    else:
        literal = '"' + str(value).replace("\\", "\\\\").replace('"', '\\"') + '"'
    lines = text.split("\n")
    start = 0
    if section:
        header = f"[{section}]"
        if header not in (line.strip() for line in lines):
            return text.rstrip("\n") + f"\n\n{header}\n{key} = {literal}\n"
        start = next(i for i, line in enumerate(lines) if line.strip() == header) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].lstrip().startswith("[")),
               len(lines))
    pattern = re.compile(rf"^\s*{re.escape(key)}\s*=")
    for i in range(start, end):
        if pattern.match(lines[i]):
            lines[i] = f"{key} = {literal}"
            return "\n".join(lines)
    lines.insert(start, f"{key} = {literal}")
    return "\n".join(lines)


def configuration(template, jit=False, arm9_port=None, arm7_port=None):
    """The session's configuration file: template (melonDS's own first file) edited."""
    settings = [
        ("", "LimitFPS", False), ("", "AudioSync", False), ("", "PauseLostFocus", False),
        ("Emu", "DirectBoot", True), ("Emu", "ExternalBIOSEnable", False),
        ("Emu", "ConsoleType", 0),
        ("JIT", "Enable", jit),
        ("Instance0.Audio", "Volume", 0),
        ("Instance0.Window0", "ShowOSD", False), ("Instance0.Window0", "ScreenFilter", False),
        ("Instance0.Window0", "IntegerScaling", True), ("Instance0.Window0", "ScreenGap", 0),
        ("Instance0.Window0", "ScreenLayout", 0), ("Instance0.Window0", "ScreenSwap", False),
        ("Instance0.Window0", "ScreenRotation", 0), ("Instance0.Window0", "ScreenSizing", 0),
        ("Instance0.RTC", "Offset", 0),
        ("Instance0.Gdb", "Enabled", arm9_port is not None),
    ]
    if arm9_port is not None:
        settings += [("Instance0.Gdb.ARM9", "Port", arm9_port),
                     ("Instance0.Gdb.ARM9", "BreakOnStartup", False),
                     ("Instance0.Gdb.ARM7", "Port", arm7_port),
                     ("Instance0.Gdb.ARM7", "BreakOnStartup", False)]
    for token, (code, _) in KEYS.items():
        settings.append(("Instance0.Keyboard", KEY_NAMES[token], code))
    text = template
    for section, key, value in settings:
        text = toml_set(text, section, key, value)
    return text


class Melonds:
    """melonDS playing a ROM with a frozen clock: see the module's description."""

    def __init__(self, processes, build, rom, work, jit=False, gdb=True, display=True,
                 clock=ds_session.CLOCK):
        if jit and gdb:
            raise ValueError("melonDS's GDB stub does not run under the JIT")
        work = pathlib.Path(work)
        self.gdb_port = ds_session.free_port() if gdb else None
        arm7_port = ds_session.free_port() if gdb else None
        config_home = work / "config"
        (config_home / "melonDS").mkdir(parents=True, exist_ok=True)
        (config_home / "melonDS" / "melonDS.toml").write_text(
            configuration(build.config_template(rom), jit, self.gdb_port, arm7_port))
        environment = dict(os.environ, XDG_CONFIG_HOME=str(config_home), HOME=str(work),
                           XDG_RUNTIME_DIR=str(work))
        if display:
            self.display = ds_session.XDisplay(processes, DISPLAY_WIDTH, DISPLAY_HEIGHT)
            environment = self.display.environment(environment)
            environment.pop("QT_QPA_PLATFORM", None)
        else:
            self.display = None
            environment["QT_QPA_PLATFORM"] = "offscreen"
            environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        environment = ds_session.faked_clock(environment, clock)
        self.log = work / "melonds.log"
        self.launched = time.monotonic()
        self.process = processes.start(
            [str(build.program), "-f", str(pathlib.Path(rom).resolve())], stop=signal.SIGKILL,
            env=environment, stdout=open(self.log, "w"), stderr=subprocess.STDOUT, cwd=work)

    def alive(self):
        return self.process.poll() is None

    def connect(self, seconds=20):
        """The ARM9's GDB stub, holding the ARM9 until go()."""
        if self.gdb_port is None:
            raise ValueError("this session has no GDB stub")
        return GdbStub(self.gdb_port, seconds)

    def focus(self, seconds):
        """Gives the emulator's window the keyboard; False if it never appears."""
        return self.display.focus(WINDOW_CLASS, seconds, self.alive)

    def press(self, token, stub=None, symbols=None):
        """A tap of DS key token: see ds_session.XDisplay.press."""
        self.display.press(KEYS[token][1], token, stub, symbols, self.alive)

    def key(self, token, down):
        """Holds a DS key down or lets it go."""
        self.display.xdotool("keydown" if down else "keyup", KEYS[token][1])

    def wait_for(self, expected, seconds):
        """(screens, matched): see ds_session.XDisplay.wait_for."""
        return self.display.wait_for(expected, seconds, self.alive)

    def keep_display(self, path):
        return self.display.keep_display(path) if self.display else None


def build_from(tarball):
    """The cached build of tarball (made if needed), or fail_setup's message and exit."""
    try:
        return melonds_build.ensure_built(
            tarball, report=lambda line: print(line, file=sys.stderr, flush=True))
    except melonds_build.BuildError as error:
        ds_session.fail_setup(str(error))
