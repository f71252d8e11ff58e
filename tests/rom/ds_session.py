"""What a test's session with any DS emulator needs, whichever emulator it is.

- `Processes`: everything a run starts, ended by its own PID however the run ends (and by
  the kernel should the test itself be killed).
- `XDisplay`: an Xvfb of the session's own, keys through xdotool, captures of the whole
  display in which `screens.ScreenFinder` finds the DS's screens.
- `Symbols`: the ARM9 program's functions and variables, from its ELF.
- `where`, `describe`, `why_not_shown`: what the held ARM9 is doing, through a GDB stub
  (`gdb_remote.GdbStub`), to tell a DS that did not draw a picture from an emulator that does
  not show it, or a capture in which the screens could not be found.

The emulator modules (`desmume_session`, `melonds_session`) stand on it.
"""
import bisect
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import keypad_bits  # noqa: E402
import virtual_display  # noqa: E402
import screens  # noqa: E402

CLOCK = "12:34:56"
# Frozen, so the clock reads the same however long the emulator takes to start. An emulator's
# frame limiter would wait for ever on a frozen clock, so they run unthrottled: that changes no
# picture, only how soon it comes, and no emulated time.
FAKE_TIME = "2030-01-02 " + CLOCK
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
X_TOOLS = ("Xvfb", "xdotool", "import")

KEY_BITS = keypad_bits.KEY_BITS
KEYS_NOW = "(anonymous namespace)::keysNow"  # what scanKeys last read, in keys.cpp
PRESS_SECONDS = 0.1  # the game samples keys once a pass of two frames: held and released this
RELEASE_SECONDS = 0.1  # long, every press is a new one, when the emulator keeps up
PRESS_DEADLINE_SECONDS = 10


def fail_setup(message):
    """Something the test needs is wrong or missing (not the ROM, not the emulator): exit 2."""
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr)
    sys.exit(2)


def run(arguments, what):
    """stdout of a build tool the test runs (the runner, the packer, soak-script...); its failure
    is the set-up's."""
    result = subprocess.run([str(a) for a in arguments], capture_output=True, text=True,
                            timeout=300)
    if result.returncode != 0:
        fail_setup(f"{what} failed: {result.stderr.strip()}")
    return result.stdout


def clock_for(seed):
    """A clock setting that differs from seed to seed, for generated recordings."""
    return f"{(seed * 7) % 24:02}:{(seed * 13) % 60:02}:{(seed * 29) % 60:02}"


def missing_tools(tools=()):
    missing = [tool for tool in (*X_TOOLS, *tools) if shutil.which(tool) is None]
    if not os.path.exists(LIBFAKETIME):
        missing.append(LIBFAKETIME)
    return missing


def faked_clock(environment, clock=CLOCK, date="2030-01-02"):
    """environment with the wall clock frozen at date and clock (monotonic time runs on)."""
    return dict(environment, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=f"{date} {clock}",
                FAKETIME_DONT_FAKE_MONOTONIC="1")


def process_state(pid):
    """How a process stands, to tell an emulator that hangs from one that is busy: the CPU
    seconds it used over a second, and each thread's state (R running, S sleeping, D waiting
    in the kernel) and the kernel function it waits in."""
    def cpu_seconds():
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    try:
        before = cpu_seconds()
        time.sleep(1)
        used = cpu_seconds() - before
        threads = []
        for task in sorted(os.listdir(f"/proc/{pid}/task"), key=int):
            with open(f"/proc/{pid}/task/{task}/stat") as stat:
                text = stat.read()
            with open(f"/proc/{pid}/task/{task}/wchan") as wchan:
                waits = wchan.read().strip()
            name = text[text.index("(") + 1:text.rindex(")")]
            state = text.rsplit(")", 1)[1].split()[0]
            threads.append(f"{name} {state} {waits if waits not in ('', '0') else '-'}")
    except (OSError, ValueError, IndexError):
        return "the emulator has gone"
    return f"the emulator used {used:.2f} s of CPU in a second; its threads: {', '.join(threads)}"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _die_with_parent():
    """Runs in the child: should the test be killed outright, the child gets SIGKILL too."""
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Processes:
    """Everything a run started, ended by PID however the run ends."""

    def __init__(self):
        self.started = []

    def start(self, arguments, stop=signal.SIGTERM, **options):
        """stop: the signal that ends it (DeSmuME's GTK and melonDS ignore SIGTERM)."""
        process = subprocess.Popen(arguments, preexec_fn=_die_with_parent, **options)
        self.started.append((process, stop))
        return process

    def end_all(self):
        for process, stop in reversed(self.started):
            if process.poll() is None:
                process.send_signal(stop)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.started.clear()


class XDisplay:
    """An Xvfb for one emulator: its keyboard through xdotool, captures of the whole display."""

    def __init__(self, processes, width, height):
        # No auto-repeat: a key held while a loaded machine runs the frames slowly must stay one
        # press.
        started = virtual_display.start_xvfb(f"{width}x{height}x24", ["-r"])
        if started is None:
            fail_setup("Xvfb did not start")
        server, self.name = started
        processes.started.append((server, signal.SIGTERM))
        self.width, self.height = width, height
        self.finder = screens.ScreenFinder(width, height)
        self.last_shot = None  # the whole display, as last captured
        self.window = None

    def environment(self, base=None):
        return dict(base if base is not None else os.environ, DISPLAY=self.name)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], capture_output=True, text=True,
                              timeout=10, env=self.environment())

    def wait_for_window(self, window_class, seconds, alive=lambda: True):
        """The first visible window of window_class once there is one; None if none comes."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and alive():
            windows = self.xdotool("search", "--onlyvisible", "--class", window_class).stdout
            if windows.split():
                return windows.split()[0]
            time.sleep(0.1)
        return None

    def focus(self, window_class, seconds, alive=lambda: True):
        """Gives the first visible window of window_class the keyboard; False if none comes."""
        self.window = self.wait_for_window(window_class, seconds, alive)
        if self.window is None:
            return False
        return self.xdotool("windowfocus", "--sync", self.window).returncode == 0

    def capture(self):
        """The whole display as 8-bit RGB rows, or None."""
        shot = subprocess.run(
            ["import", "-display", self.name, "-window", "root", "-depth", "8", "rgb:-"],
            capture_output=True, timeout=20)
        if shot.returncode != 0 or len(shot.stdout) != self.width * self.height * 3:
            return None
        self.last_shot = shot.stdout
        return shot.stdout

    def wait_for(self, expected, seconds, alive=lambda: True):
        """(screens, matched): the first capture whose screens equal expected at 5 bits, or at
        the deadline the screens where they were last found (None if never found)."""
        deadline = time.monotonic() + seconds
        last = None
        while True:
            if not alive():
                return last, False
            shot = self.capture()
            if shot is not None:
                found, matched = self.finder.find(shot, expected)
                if matched:
                    return found, True
                last = found if found is not None else last
            if time.monotonic() >= deadline:
                return last, False
            time.sleep(0.05)

    def keep_display(self, path):
        """Writes the whole display as last captured, for a failure's reader; its path or None."""
        if self.last_shot is None:
            return None
        screens.write_png(path, self.last_shot, self.width, self.height)
        return path

    def press(self, key, token, stub=None, symbols=None, alive=lambda: True):
        """A tap of X key `key` for DS key `token`. Through the stub it is held until the game
        has read it down and let go until the game has read it up (in keys.cpp's keysNow), so
        that a loaded machine, slow to run the frames, cannot lose one; without, each lasts a
        tenth of a second."""
        keys_now = symbols.addresses.get(KEYS_NOW) if symbols else None
        for action, down in (("keydown", True), ("keyup", False)):
            self.xdotool(action, key)
            time.sleep(PRESS_SECONDS if down else RELEASE_SECONDS)
            if stub is None or keys_now is None:
                continue
            deadline = time.monotonic() + PRESS_DEADLINE_SECONDS
            while time.monotonic() < deadline and alive():
                stub.stop()
                seen = stub.word(keys_now) & KEY_BITS[token]
                stub.go()
                if bool(seen) == down:
                    break
                time.sleep(0.02)


# ---- the ARM9 through a GDB stub --------------------------------------------------------

VCOUNT, BG3_CR = 0x04000006, 0x0400000E
MAIN_BG_VRAM = 0x06000000
BIOS = 0xFFFF0000  # the ARM9's BIOS, where it waits for interrupts
LOOK_AGAIN_SECONDS = 2  # between two looks at a DS that stands: long enough on a loaded machine


class Symbols:
    """The ARM9 program's functions and variables by address, from its ELF."""

    def __init__(self, elf):
        nm = shutil.which("arm-none-eabi-nm")
        if nm is None:
            fail_setup("missing arm-none-eabi-nm (see scripts/packages-build.txt)")
        listing = subprocess.run(
            [nm, "--defined-only", "--numeric-sort", "--print-size", "--demangle", str(elf)],
            capture_output=True, text=True, check=True).stdout
        self.functions, self.addresses = [], {}
        for line in listing.splitlines():
            fields = line.split(" ", 3)
            if len(fields) < 4:
                continue
            address, size, kind, name = int(fields[0], 16), int(fields[1], 16), *fields[2:]
            self.addresses[name] = address
            if kind in "tT":
                self.functions.append((address, size, name))
        self.starts = [address for address, _, _ in self.functions]

    def function_at(self, pc):
        if pc >= BIOS:
            return "the BIOS"
        index = bisect.bisect_right(self.starts, pc) - 1
        if index >= 0 and pc < self.functions[index][0] + self.functions[index][1]:
            return self.functions[index][2]
        return "no function of the program"


def where(stub, symbols):
    """The held ARM9: (frames counted by the replay build, or None; PC; VCOUNT)."""
    counter = symbols.addresses.get("vblanksCounted")
    frames = stub.word(counter) if counter is not None else None
    return (frames, stub.pc(), stub.word(VCOUNT, 2))


def describe(state, symbols):
    frames, pc, line = state
    counted = "" if frames is None else f"frame {frames}, "
    return f"{counted}PC {pc:#x} in {symbols.function_at(pc)}, VCOUNT {line}"


def upper_screen_in_memory(stub):
    """The main engine's shown bitmap as 8-bit RGB rows (5 bits a channel, shifted up)."""
    base = MAIN_BG_VRAM + ((stub.word(BG3_CR, 2) >> 8) & 0x1F) * 0x4000
    memory = stub.read(base, 192 * 512)
    rgb = bytearray()
    for x in range(0, len(memory), 2):
        colour = memory[x] | memory[x + 1] << 8
        rgb += bytes(((colour >> shift) & 0x1F) << 3 for shift in (0, 5, 10))
    return bytes(rgb)


def why_not_shown(stub, symbols, expected, display=None):
    """Holds the ARM9 twice, LOOK_AGAIN_SECONDS apart, and says who keeps a picture from the
    window: the emulator (the DS's video memory holds the upper screen expected, and the display
    shows it nowhere) or the DS (it has not drawn it; and whether the display shows what it
    drew)."""
    stub.stop()
    first = where(stub, symbols)
    upper = upper_screen_in_memory(stub)
    stub.go()
    time.sleep(LOOK_AGAIN_SECONDS)
    stub.stop()
    later = where(stub, symbols)
    stub.go()
    drawn = screens.count_differences(upper, expected[:len(expected) // 2]) == 0
    shown = None  # whether the display shows the DS's own upper screen somewhere
    if display is not None and display.capture() is not None:
        shown = display.finder.find(display.last_shot, upper)[1]
    if drawn:
        if shown is False:
            return (f"the DS has drawn the upper screen expected but the emulator's display "
                    f"does not show it anywhere ({describe(later, symbols)})")
        return (f"the DS has drawn the upper screen expected and the display shows it; the "
                f"lower screen differs ({describe(later, symbols)})")
    moving = "runs" if later[1:] != first[1:] else "stands still, not even VCOUNT moving"
    seen = " (the display shows what it drew)" if shown else ""
    return (f"the DS has not drawn the upper screen expected{seen}; its ARM9 {moving}: "
            f"{describe(first, symbols)}, then {describe(later, symbols)}")
