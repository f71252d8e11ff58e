"""DeSmuME under Xvfb as a test DS: launch with a frozen clock, keys, screen captures.

Shared by the ROM's emulator test and the DS bench. Every process started here is
ended by its own PID: Xvfb with SIGTERM, so that it removes its lock; the emulator
with SIGKILL, as its GTK ignores SIGTERM.
"""
import bisect
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import virtual_display  # noqa: E402

CLOCK = "12:34:56"
# Frozen, so the clock reads the same however long the emulator takes to start. The emulator's
# frame limiter would wait for ever on a frozen clock, so it runs unthrottled: that changes no
# picture, only how soon it comes, and no emulated time.
FAKE_TIME = "2030-01-02 " + CLOCK
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
DESMUME = "/usr/games/desmume"
TOOLS = ("Xvfb", "xdotool", "import", "convert", DESMUME)

WIDTH, HEIGHT = 256, 384  # both screens, upper above lower
ROOT_WIDTH, ROOT_HEIGHT = 640, 560
SCREENS_TOP = 85  # with no window manager the upper screen starts on this row of the display

KEYS = {"start": "Return", "up": "Up", "down": "Down", "left": "Left", "right": "Right"}
PRESS_SECONDS = 0.1  # the game samples keys once a pass of two frames: held and released this
RELEASE_SECONDS = 0.1  # long, every press is a new one, when the emulator keeps up
PRESS_DEADLINE_SECONDS = 10
KEY_BITS = {"start": 1 << 3, "right": 1 << 4, "left": 1 << 5, "up": 1 << 6, "down": 1 << 7}
KEYS_NOW = "(anonymous namespace)::keysNow"  # what scanKeys last read, in keys.cpp


def fail_setup(message):
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr)
    sys.exit(2)


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.path.exists(LIBFAKETIME):
        missing.append(LIBFAKETIME)
    return missing


def _die_with_parent():
    """Runs in the child: should this script be killed outright, the child gets SIGKILL too."""
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Processes:
    """Everything a run started, ended by PID however the run ends."""

    def __init__(self):
        self.started = []

    def start(self, arguments, stop=signal.SIGTERM, **options):
        """stop: the signal that ends it; SIGKILL for the emulator, whose GTK ignores SIGTERM."""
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


# ---- pictures -------------------------------------------------------------------------

def five_bit(rgb):
    return bytes(v >> 3 for v in rgb)


def png_to_rgb(path):
    return subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


def write_png(path, rgb, width=WIDTH, height=HEIGHT):
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", str(path)],
                   input=bytes(rgb), check=True)


def count_differences(actual, expected):
    a, e = five_bit(actual), five_bit(expected)
    return sum(1 for i in range(0, len(e), 3) if a[i:i + 3] != e[i:i + 3])


def diff_image(actual, expected):
    """Differing pixels in red, the rest of the expected picture dimmed."""
    out = bytearray()
    for i in range(0, len(expected), 3):
        if five_bit(actual[i:i + 3]) != five_bit(expected[i:i + 3]):
            out += b"\xff\x00\x00"
        else:
            out += bytes(v // 4 for v in expected[i:i + 3])
    return out


# ---- the emulator ----------------------------------------------------------------------

class Emulator:
    def __init__(self, processes, rom, work, extra_arguments=()):
        # No auto-repeat: a key held while a loaded machine runs the frames slowly must stay one
        # press.
        started = virtual_display.start_xvfb(f"{ROOT_WIDTH}x{ROOT_HEIGHT}x24", ["-r"])
        if started is None:
            fail_setup("Xvfb did not start")
        server, self.display = started
        processes.started.append((server, signal.SIGTERM))

        config = work / "config"
        (config / "desmume").mkdir(parents=True)
        (config / "desmume" / "desmume.ini").write_text(
            "[View]\nSwapScreens=false\n[Audio]\nEnabled=false\n")
        environment = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=str(config),
                           HOME=str(work), TZ="UTC", LD_PRELOAD=LIBFAKETIME,
                           FAKETIME=FAKE_TIME, FAKETIME_DONT_FAKE_MONOTONIC="1")
        self.launched = time.monotonic()
        self.desmume = processes.start(
            [DESMUME, "--disable-sound", "--disable-limiter", *extra_arguments, str(rom)],
            stop=signal.SIGKILL, env=environment, stdout=open(work / "desmume.log", "w"), stderr=subprocess.STDOUT,
            cwd=work)
        self.window = None

    def alive(self):
        return self.desmume.poll() is None

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], capture_output=True, text=True,
                              timeout=10, env=dict(os.environ, DISPLAY=self.display))

    def focus(self, seconds):
        """Gives the emulator's window the keyboard; False if it never appears."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.alive():
            windows = self.xdotool("search", "--onlyvisible", "--class", "desmume").stdout.split()
            if windows:
                self.window = windows[0]
                return self.xdotool("windowfocus", "--sync", self.window).returncode == 0
            time.sleep(0.1)
        return False

    def press(self, token, stub=None, symbols=None):
        """A tap. Through the stub it is held until the game has read it down and let go until
        the game has read it up (in keys.cpp's keysNow), so that a loaded machine, slow to run
        the frames, cannot lose one; without, each lasts a tenth of a second."""
        key = KEYS[token]
        keys_now = symbols.addresses.get(KEYS_NOW) if symbols else None
        for action, down in (("keydown", True), ("keyup", False)):
            self.xdotool(action, key)
            time.sleep(PRESS_SECONDS)
            if stub is None or keys_now is None:
                continue
            deadline = time.monotonic() + PRESS_DEADLINE_SECONDS
            while time.monotonic() < deadline and self.alive():
                stub.stop()
                seen = stub.word(keys_now) & KEY_BITS[token]
                stub.go()
                if bool(seen) == down:
                    break
                time.sleep(0.02)

    def capture(self):
        """Both DS screens from the X display as 8-bit RGB rows, or None."""
        shot = subprocess.run(
            ["import", "-display", self.display, "-window", "root", "-depth", "8", "rgb:-"],
            capture_output=True, timeout=20)
        if shot.returncode != 0 or len(shot.stdout) != ROOT_WIDTH * ROOT_HEIGHT * 3:
            return None
        rows = []
        for y in range(SCREENS_TOP, SCREENS_TOP + HEIGHT):
            start = y * ROOT_WIDTH * 3
            rows.append(shot.stdout[start:start + WIDTH * 3])
        return b"".join(rows)

    def wait_for(self, expected, seconds):
        """The first capture equal to expected at 5 bits, or the last one at the deadline."""
        deadline = time.monotonic() + seconds
        last = None
        while True:
            if not self.alive():
                return last, False
            shot = self.capture()
            if shot is not None:
                last = shot
                if count_differences(shot, expected) == 0:
                    return shot, True
            if time.monotonic() >= deadline:
                return last, False
            time.sleep(0.05)


# ---- the ARM9 through DeSmuME's GDB stub ----------------------------------------------

VCOUNT, BG3_CR = 0x04000006, 0x0400000E
MAIN_BG_VRAM = 0x06000000
BIOS = 0xFFFF0000  # the ARM9's BIOS, where it waits for interrupts
LOOK_AGAIN_SECONDS = 2  # between two looks at a DS that stands: long enough on a loaded machine

def free_port():
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class GdbStub:
    """The least of GDB's remote protocol: go, stop, registers and memory.

    DeSmuME started with --arm9gdb=PORT holds the ARM9 at its first instruction until a
    debugger lets it go."""

    def __init__(self, port, seconds=20):
        import socket
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.connection = socket.create_connection(("127.0.0.1", port), timeout=10)
                break
            except OSError:
                if time.monotonic() >= deadline:
                    raise
                time.sleep(0.1)
        self.pending = b""
        self.request("?")  # the stop reason; the stub answers once it holds the CPU

    def _send(self, data):
        packet = data.encode()
        self.connection.sendall(b"$%s#%02x" % (packet, sum(packet) & 0xFF))

    def _reply(self):
        """The next packet's contents, acknowledged."""
        while True:
            while b"#" not in self.pending or len(self.pending) < self.pending.index(b"#") + 3:
                chunk = self.connection.recv(4096)
                if not chunk:
                    raise ConnectionError("the GDB stub closed the connection")
                self.pending += chunk
            start = self.pending.find(b"$")
            end = self.pending.index(b"#")
            if start < 0 or start > end:
                self.pending = self.pending[end + 3:]
                continue
            body = self.pending[start + 1:end]
            self.pending = self.pending[end + 3:]
            self.connection.sendall(b"+")
            return body.decode()

    def request(self, data):
        self._send(data)
        return self._reply()

    def go(self):
        self._send("c")  # answered only when the CPU stops

    def stop(self):
        self.connection.sendall(b"\x03")
        return self._reply()

    def pc(self):
        registers = self.request("g")
        return int.from_bytes(bytes.fromhex(registers[15 * 8:16 * 8]), "little")

    def read(self, address, size):
        return bytes.fromhex(self.request(f"m{address:x},{size:x}"))

    def word(self, address, size=4):
        return int.from_bytes(self.read(address, size), "little")

    def close(self):
        self.connection.close()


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


def why_not_shown(stub, symbols, expected):
    """Holds the ARM9 twice, LOOK_AGAIN_SECONDS apart, and says who keeps a picture from the
    window: the emulator (the DS's video memory holds the upper screen expected) or the DS."""
    stub.stop()
    first = where(stub, symbols)
    upper = upper_screen_in_memory(stub)
    stub.go()
    time.sleep(LOOK_AGAIN_SECONDS)
    stub.stop()
    later = where(stub, symbols)
    stub.go()
    if count_differences(upper, expected[:len(expected) // 2]) == 0:
        return (f"the DS has drawn the upper screen expected but the emulator's window does not "
                f"show it ({describe(later, symbols)})")
    moving = "runs" if later[1:] != first[1:] else "stands still, not even VCOUNT moving"
    return (f"the DS has not drawn the upper screen expected; its ARM9 {moving}: "
            f"{describe(first, symbols)}, then {describe(later, symbols)}")


def upper_screen_in_memory(stub):
    """The main engine's shown bitmap as 8-bit RGB rows (5 bits a channel, shifted up)."""
    base = MAIN_BG_VRAM + ((stub.word(BG3_CR, 2) >> 8) & 0x1F) * 0x4000
    rgb = bytearray()
    for row in range(192):
        line = stub.read(base + row * 512, 512)
        for x in range(256):
            colour = line[2 * x] | line[2 * x + 1] << 8
            rgb += bytes(((colour >> shift) & 0x1F) << 3 for shift in (0, 5, 10))
    return bytes(rgb)
