#!/usr/bin/env python3
"""What each thing the host model charges time for costs on the emulated DS.

Boots the cost probe (cost_probe.cpp: the game's drawing routines, console, key service,
generator, sprintf and DMA, each timed with the ARM9's cascaded hardware timers) in melonDS's
interpreter and in DeSmuME's, reads the figures through the ARM9 GDB stub once the probe is
done, and prints them in bus ticks (33.513982 MHz) with the per-unit costs derived from them,
side by side. Figures only, never a verdict.

    measure_costs.py --rom zovrantequimbles-cost-probe.nds --elf arm9_cost_probe.elf \
        --melonds-tarball melonDS-1.1.tar.xz
"""
import argparse
import pathlib
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "rom"))
import desmume_session  # noqa: E402
import ds_session as ds  # noqa: E402
import melonds_session  # noqa: E402

FIELDS = ["done", "empty", "fill", "print0", "print32Blank", "print32Dense", "denseBits",
          "print2x16Blank", "print2x16Dense", "print4x8Blank", "print4x8Dense", "line1",
          "line256", "iprintfEmpty", "iprintf64", "iprintf64Literal", "iprintf64Changed", "cursorSequence",
          "clear", "scroll", "sprintfChar", "scanKeysCall", "randCall", "dma49152",
          "pgInitCall", "consoleInit"]


def probe(rom, symbols, emulator_name, melonds):
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-costs-") as temporary:
        work = pathlib.Path(temporary)
        try:
            if emulator_name == "melonds":
                emulator = melonds_session.Melonds(processes, melonds, rom, work, display=False)
            else:
                emulator = desmume_session.Emulator(processes, rom, work, ["--cpu-mode=0"],
                                                    gdb=True)
            stub = emulator.connect(30)
            stub.go()
            address = symbols.addresses["costProbe"]
            deadline = time.monotonic() + 60
            while True:
                time.sleep(0.5)
                stub.stop()
                if stub.word(address) == 1:
                    break
                if time.monotonic() > deadline or not emulator.alive():
                    ds.fail_setup(f"the probe did not finish in {emulator_name}")
                stub.go()
            data = stub.read(address, 4 * len(FIELDS))
            stub.close()
            return {name: int.from_bytes(data[4 * i:4 * i + 4], "little")
                    for i, name in enumerate(FIELDS)}
        finally:
            processes.end_all()


def derived(t):
    bits = t["denseBits"]
    return {
        "pgFillvram, per pixel": t["fill"] / 65536,
        "pgPrint call": t["print0"],
        "glyph at 1x": t["print32Blank"] / 32,
        "glyph at 2x": t["print2x16Blank"] / 16,
        "glyph at 4x": t["print4x8Blank"] / 8,
        "set pixel at 1x": (t["print32Dense"] - t["print32Blank"]) / (32 * bits),
        "set pixel at 2x": (t["print2x16Dense"] - t["print2x16Blank"]) / (16 * bits * 4),
        "set pixel at 4x": (t["print4x8Dense"] - t["print4x8Blank"]) / (8 * bits * 16),
        "pgPutLine call": t["line1"],
        "line pixel": (t["line256"] - t["line1"]) / 255,
        "iprintf call": t["iprintfEmpty"],
        "console character (%s)": t["iprintf64"] / 64,
        "console character (format)": t["iprintf64Literal"] / 64,
        "console character, cell changed": (t["iprintf64Changed"] - t["iprintfEmpty"]) / 64,
        "cursor sequence": t["cursorSequence"],
        "console clear": t["clear"],
        "console scroll": t["scroll"],
        "sprintf %c": t["sprintfChar"],
        "scanKeys": t["scanKeysCall"],
        "rand": t["randCall"],
        "dmaCopy, per halfword": t["dma49152"] / 24576,
        "pgInit": t["pgInitCall"],
        "consoleInitDefault": t["consoleInit"],
        "iprintf(%s) of 64, total": t["iprintf64"],
        "pgFillvram, total": t["fill"],
        "dmaCopy of 49,152 bytes, total": t["dma49152"],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rom", required=True, type=pathlib.Path)
    parser.add_argument("--elf", required=True, type=pathlib.Path)
    parser.add_argument("--melonds-tarball", required=True)
    parser.add_argument("--emulators", default="melonds,desmume")
    args = parser.parse_args()
    symbols = ds.Symbols(args.elf)
    melonds = melonds_session.build_from(args.melonds_tarball)
    raw = {name: probe(args.rom.resolve(), symbols, name, melonds)
           for name in args.emulators.split(",")}
    results = {name: derived(figures) for name, figures in raw.items()}
    names = list(results)
    print(f"{'as measured, bus ticks':32}" + "".join(f"{n:>12}" for n in names))
    for what in FIELDS[1:]:
        print(f"{what:32}" + "".join(f"{raw[n][what]:12}" for n in names))
    print()
    print(f"{'bus ticks (33.513982 MHz)':32}" + "".join(f"{n:>12}" for n in names))
    for what in next(iter(results.values())):
        print(f"{what:32}" + "".join(f"{results[n][what]:12.2f}" for n in names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
