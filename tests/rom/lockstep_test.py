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
import concurrent.futures
import pathlib
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import desmume_session
import ds_session as ds
from ds_session import clock_for, run
import melonds_session

ARM9_ADDRESS, ARM7_ADDRESS = "0x02000000", "0x037F8000"
SETTLE_FRAMES = 10
DEADLINE_SECONDS = 300
POLL_SECONDS = 0.5
KINDS = ("read", "flip", "reach")  # replay_trace.h
KIND_SHIFT, LINE_SHIFT = 30, 21
FRAME_MASK = (1 << LINE_SHIFT) - 1
TRACE_CAPACITY = 65536


def decode(word):
    return (KINDS[word >> KIND_SHIFT], word & FRAME_MASK, (word >> LINE_SHIFT) & 0x1FF)


class Recording:
    def __init__(self, args, name, clock, script, work, games=1):
        self.name, self.clock, self.games = name, clock, games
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
        # Past the end, so that the events of the last frame's blank are there too.
        host = run([args.host_trace, *keys, "--frames", SETTLE_FRAMES], "host-trace")
        self.host = [(kind, int(frame), int(line)) for kind, frame, line in
                     (event.split() for event in host.splitlines())]


def within(events, frames):
    return [event for event in events if event[1] < frames]


def read_trace(stub, symbols):
    address = symbols.addresses["replayTrace"]
    count = stub.word(address)
    if count > TRACE_CAPACITY:
        ds.fail_setup(f"the replay ROM's trace holds {TRACE_CAPACITY} events; the game made {count}")
    data = stub.read(address + 4, 4 * count) if count else b""
    return [decode(int.from_bytes(data[i:i + 4], "little")) for i in range(0, len(data), 4)]


def play(args, recording, symbols, emulator_name):
    """The replay ROM's trace in one emulator, once it has counted the recording's frames."""
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-lockstep-") as temporary:
        work = pathlib.Path(temporary)
        try:
            if emulator_name == "melonds":
                emulator = melonds_session.Melonds(processes, args.melonds, recording.rom, work,
                                                   display=False)
            else:
                emulator = desmume_session.Emulator(processes, recording.rom, work,
                                                    ["--cpu-mode=0"], gdb=True)
            stub = emulator.connect(30)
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


def reach_spread(host, emulated):
    """The largest difference, in lines, between where the host and the DS reach for a flip,
    over the reaches both have; or '-' where they part."""
    mine = [(f, l) for k, f, l in host if k == "reach"]
    theirs = [(f, l) for k, f, l in emulated if k == "reach"]
    spread = 0
    for (f1, l1), (f2, l2) in zip(mine, theirs):
        apart = abs((f1 * 263 + l1) - (f2 * 263 + l2))
        if apart > 263:
            return "-"
        spread = max(spread, apart)
    return spread


def frame_offsets(reference, other):
    """How other's flips and key reads stand against reference's, event by event while their
    kinds agree: {frames later: events}, and the index where the kinds first part, or None."""
    reference, other = events_compared(reference), events_compared(other)
    offsets = {}
    for index, (mine, theirs) in enumerate(zip(reference, other)):
        if mine[0] != theirs[0]:
            return offsets, index
        offsets[theirs[1] - mine[1]] = offsets.get(theirs[1] - mine[1], 0) + 1
    return offsets, None if len(reference) == len(other) else min(len(reference), len(other))


def drawing_lines(events):
    """How long the drawing takes, in lines: the title's (from power-on to where the game
    reaches for its first flip) and each pass's (from a key read to the flip it draws for)."""
    at = [(kind, frame * 263 + line) for kind, frame, line in events]
    title = at[0][1] if at and at[0][0] == "reach" else None
    passes = [b[1] - a[1] for a, b in zip(at, at[1:]) if a[0] == "read" and b[0] == "reach"]
    return title, passes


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
    parser.add_argument("--melonds-tarball", required=True)
    parser.add_argument("--keys", action="append", default=[],
                        help="CLOCK:SCRIPT, a recording of one's own instead of the generated")
    parser.add_argument("--games", type=int, default=3)
    parser.add_argument("--recordings", type=int, default=2)
    parser.add_argument("--emulators", default="melonds,desmume")
    parser.add_argument("--sweep", type=int, default=6,
                        help="recordings more whose games sweep Start across the ending")
    parser.add_argument("--sweep-games", type=int, default=14,
                        help="games in each of them: together they cover every frame")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--table-seeds", type=int, default=2,
                        help="games for the table of Start let go around the ending's first read")
    args = parser.parse_args()
    emulators = args.emulators.split(",")
    missing = melonds_session.missing_tools(display=False) + (
        desmume_session.missing_tools() if "desmume" in emulators else [])
    if missing:
        ds.fail_setup(f"missing {', '.join(sorted(set(missing)))} (see scripts/packages-test.txt)")
    args.melonds = melonds_session.build_from(args.melonds_tarball)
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
            recordings.append(Recording(args, f"games-{seed}", clock, soak.read_text(), work,
                                        args.games))
        for index in range(args.sweep):
            seed = 100 + index
            clock = clock_for(seed)
            soak = work / f"sweep-{seed}.keys"
            first = index * args.sweep_games
            run([args.soak_script, "--seed", seed, "--games", args.sweep_games, "--clock", clock,
                 "--script", soak, "--sweep-ending", first], "soak-script")
            recordings.append(Recording(args, f"sweep-{first}", clock, soak.read_text(), work,
                                        args.sweep_games))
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
        runs = [(recording, emulator) for recording in recordings for emulator in emulators]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            played = list(pool.map(lambda r: play(args, r[0], symbols, r[1]), runs))
        compared = {name: [0, 0] for name in emulators}  # games, events
        for (recording, emulator), (events, seconds) in zip(runs, played):
            host = within(recording.host, recording.frames)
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
            compared[emulator][0] += recording.games
            compared[emulator][1] += len(events_compared(host))
            print(f"{recording.name} in {emulator}: {len(events_compared(host))} flips and key "
                  f"reads on the host, {len(events_compared(events))} on the DS, "
                  f"{recording.frames} frames, {seconds:.1f} s: {verdict}; where the game "
                  f"reaches for a flip, lines apart at most {reach_spread(host, events)}")
            if differs is not None and emulator == "melonds":
                failures.append(f"{recording.name}: {verdict}")
        for name, (games, events) in compared.items():
            print(f"{name}: {games} games, {events} flips and key reads compared")
        print("\nDrawing, in lines: the title's from power-on, and a pass's from its key read "
              "to its flip (median, smallest, largest)")
        for name in ["host"] + emulators:
            titles, passes = set(), []
            for recording in recordings:
                title, lines = drawing_lines(outcomes[(recording.name, name)])
                titles.add(title)
                passes += lines
            passes.sort()
            if passes:
                print(f"  {name}: title {', '.join(str(t) for t in sorted(titles, key=str))}; "
                      f"a pass {passes[len(passes) // 2]} ({passes[0]}-{passes[-1]})")
        if "melonds" in emulators and "desmume" in emulators:
            print("\nDeSmuME against melonDS (frames later: events, while the two agree on "
                  "the order of flips and reads):")
            for recording in recordings:
                offsets, parted = frame_offsets(outcomes[(recording.name, "melonds")],
                                                outcomes[(recording.name, "desmume")])
                tally = ", ".join(f"{shift:+d}: {count}" for shift, count in sorted(offsets.items()))
                print(f"  {recording.name}: {tally}"
                      + ("" if parted is None else f"; the order parts at event {parted}"))
    if table:
        emulators = ["host"] + emulators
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
