#!/usr/bin/env python3
"""The host model in step with the DS: the frame of every flip and key read, game after game.

soak-script plays chains of whole games on the host model (walks, bumps, held keys,
diagonals, Start during the found-kitten animation) and writes them down; with
--sweep-ending each game's Start falls on another frame of the animation and of the
ending's wait. rom-recording puts each recording into the replay ROM, which keeps a trace
of its flips and key reads in memory (replay_trace.h); the emulator plays it through, and the
test reads the trace through the ARM9 GDB stub at the end. host-trace gives the host's trace
of the same recording. In melonDS's interpreter every event's frame must equal the host's;
DeSmuME's interpreter is run alongside and only reported. Then a table, on the replay ROM, of
Start let go one frame before, on and after the ending's first key read.

    lockstep_test.py --tools ... --out DIR   (see --help)
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import desmume_session as ds

ARM9_ADDRESS, ARM7_ADDRESS = "0x02000000", "0x037F8000"
MELONDS = os.environ.get("ZQ_MELONDS", "")
SETTLE_FRAMES = 10
DEADLINE_SECONDS = 300
POLL_SECONDS = 0.5
KINDS = ("read", "flip", "reach")  # replay_trace.h
KIND_SHIFT, LINE_SHIFT = 30, 21
FRAME_MASK = (1 << LINE_SHIFT) - 1
CHUNK = 256  # bytes to a memory read through the stub


def run(arguments, what):
    result = subprocess.run([str(a) for a in arguments], capture_output=True, text=True,
                            timeout=300)
    if result.returncode != 0:
        ds.fail_setup(f"{what} failed: {result.stderr.strip()}")
    return result.stdout


def decode(word):
    return (KINDS[word >> KIND_SHIFT], word & FRAME_MASK, (word >> LINE_SHIFT) & 0x1FF)


class Recording:
    def __init__(self, args, name, clock, script, work):
        self.name, self.clock = name, clock
        self.path = args.out / f"{name}.keys"
        self.path.write_text(script)
        keys = ["--clock", clock, "--keys", f"@{self.path}"]
        image = work / f"{name}.arm9.bin"
        summary = run([args.rom_recording, args.ds_build / "arm9_replay.bin", image, *keys],
                      "rom-recording")
        self.frames = int(summary.split()[2])
        self.rom = work / f"{name}.nds"
        run([args.ndspack, "--arm9", image, "--arm9-address", ARM9_ADDRESS,
             "--arm7", args.ds_build / "arm7.bin", "--arm7-address", ARM7_ADDRESS,
             "--icon", args.icon, "--output", self.rom], "ndspack")
        if args.relocate:
            run([sys.executable, args.relocate, self.rom, self.rom], "relocating the ARM9")
        # Past the end, so that the events of the last frame's blank are there too.
        host = run([args.host_trace, *keys, "--frames", SETTLE_FRAMES], "host-trace")
        self.host = [(kind, int(frame), int(line)) for kind, frame, line in
                     (event.split() for event in host.splitlines())]


def within(events, frames):
    return [event for event in events if event[1] < frames]


def read_trace(stub, symbols):
    address = symbols.addresses["replayTrace"]
    count = stub.word(address)
    data = b""
    for offset in range(0, 4 * count, CHUNK):
        data += stub.read(address + 4 + offset, min(CHUNK, 4 * count - offset))
    return [decode(int.from_bytes(data[i:i + 4], "little")) for i in range(0, len(data), 4)]


class MelonDS:
    """melonDS with no display at all (Qt offscreen), unthrottled, its ARM9 GDB stub on."""

    def __init__(self, processes, rom, work, port):
        config = work / "config"
        template = config / "melonDS" / "melonDS.toml"
        environment = dict(os.environ, XDG_CONFIG_HOME=str(config), HOME=str(work),
                           QT_QPA_PLATFORM="offscreen")
        template.parent.mkdir(parents=True)
        shutil.copy(os.environ["ZQ_MELONDS_TEMPLATE"], template)
        text, section = [], ""
        for line in template.read_text().splitlines():
            if line.startswith("["):
                section = line.strip()
            key = line.split("=")[0].strip()
            if section == "" and key == "LimitFPS":
                line = "LimitFPS = false"
            elif section == "[Instance0.Gdb]" and key == "Enabled":
                line = "Enabled = true"
            elif section == "[Instance0.Gdb.ARM9]" and key == "Port":
                line = f"Port = {port}"
            elif section == "[Instance0.Gdb.ARM7]" and key == "Port":
                line = f"Port = {port + 1}"
            elif section == "[JIT]" and key == "Enable":
                line = "Enable = false"
            text.append(line)
        template.write_text("\n".join(text) + "\n")
        self.process = processes.start([MELONDS, str(rom)], stop=2, env=environment,
                                       stdout=open(work / "melonds.log", "w"),
                                       stderr=subprocess.STDOUT, cwd=work)

    def alive(self):
        return self.process.poll() is None


class Stub(ds.GdbStub):
    """The stub client with Nagle's delay and delayed acknowledgements off, and the '+' that
    melonDS's stub waits for before it takes a packet."""

    def __init__(self, port, seconds=30):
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
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        self.connection.sendall(b"+")
        self.pending = b""
        self.request("?")

    def _reply(self):
        import socket
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        return super()._reply()


def play(args, recording, symbols, emulator_name):
    """The replay ROM's trace in one emulator, once it has counted the recording's frames."""
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-lockstep-") as temporary:
        work = pathlib.Path(temporary)
        try:
            port = ds.free_port()
            if emulator_name == "melonds":
                emulator = MelonDS(processes, recording.rom, work, port)
            else:
                emulator = ds.Emulator(processes, recording.rom, work,
                                       [f"--arm9gdb={port}", "--cpu-mode=0"])
            stub = Stub(port)
            stub.go()
            began = time.monotonic()
            counter = symbols.addresses["vblanksCounted"]
            while True:
                time.sleep(POLL_SECONDS)
                if not emulator.alive():
                    ds.fail_setup(f"{emulator_name} exited")
                stub.stop()
                if stub.word(counter) >= recording.frames + SETTLE_FRAMES:
                    break
                if time.monotonic() - began > DEADLINE_SECONDS:
                    ds.fail_setup(f"{emulator_name} did not play {recording.name} in "
                                  f"{DEADLINE_SECONDS} s")
                stub.go()
            events = read_trace(stub, symbols)
            seconds = time.monotonic() - began
            stub.close()
            return events, seconds
        finally:
            processes.end_all()


def events_compared(events):
    """The flips and key reads: where the game reaches for a flip is only reported."""
    return [event for event in events if event[0] != "reach"]


def compare(host, emulated):
    """The first flip or read that differs in kind or frame: (index, host's, emulator's), or
    None."""
    host, emulated = events_compared(host), events_compared(emulated)
    for index, (mine, theirs) in enumerate(zip(host, emulated)):
        if mine[:2] != theirs[:2]:
            return index, mine, theirs
    if len(host) != len(emulated):
        index = min(len(host), len(emulated))
        return (index, host[index] if index < len(host) else None,
                emulated[index] if index < len(emulated) else None)
    return None


def ending_base(args, work, seed):
    """A generated game's keys up to its found-kitten animation, the clock, and the frame of
    the ending's first key read on the host."""
    clock = clock_for(seed)
    soak = work / f"base-{seed}.keys"
    run([args.soak_script, "--seed", seed, "--games", 1, "--clock", clock, "--script", soak],
        "soak-script")
    lines = [line for line in soak.read_text().splitlines() if line.strip()]
    game_two = lines.index("# game 2")
    # Before it: the Start that ends the game, and before that the wait over the animation.
    cut = game_two - 2 if lines[game_two - 2].startswith("wait") else game_two - 1
    base = "\n".join(lines[:cut]) + "\n"
    path = work / f"base-{seed}-cut.keys"
    path.write_text(base + "wait 200\n")
    trace = run([args.host_trace, "--clock", clock, "--keys", f"@{path}"], "host-trace")
    reads = [int(line.split()[1]) for line in trace.splitlines() if line.startswith("read")]
    first_wait_read = next(b for a, b in zip(reads, reads[1:]) if b - a > 2)
    summary = run([args.rom_recording, args.ds_build / "arm9_replay.bin", work / "base.bin",
                   "--clock", clock, "--keys", base], "rom-recording")
    return base, clock, first_wait_read, int(summary.split()[2])


def clock_for(seed):
    return f"{(seed * 7) % 24:02}:{(seed * 13) % 60:02}:{(seed * 29) % 60:02}"


def start_counted(events, after_frame):
    """Whether Start ended the ending: the next game's first picture is flipped."""
    return any(kind == "flip" and frame > after_frame for kind, frame, _ in events)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for tool in ("soak-script", "rom-recording", "ndspack", "host-trace", "headless"):
        parser.add_argument(f"--{tool}", required=True, dest=tool.replace("-", "_"))
    parser.add_argument("--ds-build", required=True, type=pathlib.Path)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--relocate", help="moves the ARM9 out of the secure area")
    parser.add_argument("--keys", action="append", default=[],
                        help="CLOCK:SCRIPT, a recording of one's own instead of the generated")
    parser.add_argument("--games", type=int, default=3)
    parser.add_argument("--recordings", type=int, default=2)
    parser.add_argument("--emulators", default="melonds,desmume")
    parser.add_argument("--sweep", type=int, default=0,
                        help="recordings more whose games sweep Start across the ending")
    parser.add_argument("--table-seeds", type=int, default=2,
                        help="games for the table of Start let go around the ending's first read")
    args = parser.parse_args()
    if not MELONDS:
        ds.fail_setup("ZQ_MELONDS names no melonDS")
    args.out.mkdir(parents=True, exist_ok=True)
    symbols = ds.Symbols(args.ds_build / "arm9_replay.elf")
    failures = []
    with tempfile.TemporaryDirectory(prefix="zq-lockstep-recordings-") as temporary:
        work = pathlib.Path(temporary)
        recordings = []
        for index, own in enumerate(args.keys):
            clock, script = own[:8], own[9:]
            recordings.append(Recording(args, f"own-{index}", clock, script + "\n", work))
        for seed in range(1, args.recordings + 1 if not args.keys else 1):
            clock = clock_for(seed)
            soak = work / f"soak-{seed}.keys"
            run([args.soak_script, "--seed", seed, "--games", args.games, "--clock", clock,
                 "--script", soak], "soak-script")
            recordings.append(Recording(args, f"games-{seed}", clock, soak.read_text(), work))
        for index in range(args.sweep):
            seed = 100 + index
            clock = clock_for(seed)
            soak = work / f"sweep-{seed}.keys"
            run([args.soak_script, "--seed", seed, "--games", args.games, "--clock", clock,
                 "--script", soak, "--sweep-ending", index * args.games], "soak-script")
            recordings.append(Recording(args, f"sweep-{index * args.games}", clock,
                                        soak.read_text(), work))
        table = []
        for seed in range(1, args.table_seeds + 1 if not args.keys else 1):
            base, clock, first_read, base_frames = ending_base(args, work, 200 + seed)
            for let_go in (-1, 0, 1):
                # Start down from ten frames before the first read, up from first_read + let_go.
                down_from = first_read - 10
                script = (base + f"wait {down_from - base_frames} "
                          f"hold start {10 + let_go} wait 30\n")
                recording = Recording(args, f"table-{seed}-{let_go:+d}", clock, script, work)
                recordings.append(recording)
                table.append((recording, first_read, let_go))
        outcomes = {}
        for recording in recordings:
            host = within(recording.host, recording.frames)
            for emulator in args.emulators.split(","):
                events, seconds = play(args, recording, symbols, emulator)
                events = within(events, recording.frames)
                (args.out / f"{recording.name}-{emulator}.trace").write_text(
                    "".join(f"{k} {f} {l}\n" for k, f, l in events))
                (args.out / f"{recording.name}-host.trace").write_text(
                    "".join(f"{k} {f} {l}\n" for k, f, l in host))
                outcomes[(recording.name, emulator)] = events
                outcomes[(recording.name, "host")] = host
                differs = compare(host, events)
                verdict = "equal" if differs is None else (
                    f"event {differs[0]} differs: host {differs[1]}, {emulator} {differs[2]}")
                print(f"{recording.name} in {emulator}: {len(host)} events on the host, "
                      f"{len(events)} on the DS, {recording.frames} frames, {seconds:.1f} s: "
                      f"{verdict}")
                if differs is not None and emulator == "melonds":
                    failures.append(f"{recording.name}: {verdict}")
    if table:
        emulators = ["host"] + args.emulators.split(",")
        print("\nStart let go around the ending's first key read (frame R on the host): "
              "counted, or lost and the ending stays")
        print(f"{'game':12}{'let go':>10}" + "".join(f"{name:>22}" for name in emulators))
        for recording, first_read, let_go in table:
            cells = []
            for name in emulators:
                events = outcomes[(recording.name, name)]
                reads = [frame for kind, frame, _ in events if kind == "read"]
                first = next(b for a, b in zip(reads, reads[1:]) if b - a > 2)
                verdict = "counted" if start_counted(events, first) else "lost"
                cells.append(f"{verdict}, read {first}")
            print(f"{recording.name[:-3]:12}{f'R{let_go:+d}' if let_go else 'R':>10}"
                  + "".join(f"{cell:>22}" for cell in cells))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
