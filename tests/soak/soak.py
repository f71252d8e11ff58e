#!/usr/bin/env python3
"""The soak: many random games through the headless runner with --check.

Each chain of games gets its own seed and clock. soak-script plays the chain on the model,
deciding keys as it goes (random presses of every key and combination, a walk around the
items to the kitten, Start through the ending into the next game), and writes them as one
key script; the runner then replays the script with --check and --state. A chain passes when
the runner exits 0 with no broken rule and its state (frame, generator calls, every object,
games_completed) is the one soak-script saw. The runner's memory is sampled from /proc while
it runs: its peak and resident size early on and at the end must stay within a margin.

usage: soak.py (--build DIR | --generator PATH --runner PATH) [--games N] [--chains C]
               [--seed S] [--jobs J] [--max-growth-kib K] [--keep DIR]
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SAMPLE_SECONDS = 0.1
START_SAMPLE_SECONDS = 1.0  # past start-up: the model's memory is all touched by then


def memory_sample(pid):
    """VmHWM and VmRSS of a running process, in KiB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
        return {name: int(fields[name].split()[0]) for name in ("VmHWM", "VmRSS")}
    except (OSError, KeyError, ValueError):
        return None


def run_sampled(command, out_path, err_path, time_limit):
    """Runs a command, sampling its memory; returns (status, first sample, last sample, maxrss)."""
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        process = subprocess.Popen(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
    began = time.monotonic()
    first = last = None
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return process.returncode, first, last, usage.ru_maxrss
        sample = memory_sample(process.pid)
        if sample:
            last = sample
            if first is None and time.monotonic() - began >= START_SAMPLE_SECONDS:
                first = sample
        if time.monotonic() - began > time_limit:
            process.kill()
        time.sleep(SAMPLE_SECONDS)


def clock_for(seed):
    pick = random.Random(seed)
    return f"{pick.randrange(24):02}:{pick.randrange(60):02}:{pick.randrange(60):02}"


def run_chain(options, seed, workdir):
    clock = clock_for(seed)
    script = os.path.join(workdir, f"chain-{seed}.keys")
    began = time.monotonic()
    generated = subprocess.run(
        [options.generator, "--seed", str(seed), "--games", str(options.games), "--clock", clock,
         "--script", script], capture_output=True, text=True)
    if generated.returncode != 0:
        return {"seed": seed, "failure": f"soak-script failed: {generated.stderr.strip()}"}
    expected = json.loads(generated.stdout)
    planned = time.monotonic()

    out = os.path.join(workdir, f"chain-{seed}.state")
    err = os.path.join(workdir, f"chain-{seed}.err")
    status, first, last, maxrss = run_sampled(
        [options.runner, "--clock", clock, "--keys", "@" + script, "--check", "--state"], out, err,
        time_limit=max(600, expected["frames"] / 50))
    finished = time.monotonic()
    result = {"seed": seed, "clock": clock, "games": expected["games"],
              "passes": expected["passes"], "frames": expected["frames"],
              "script_bytes": expected["script_bytes"], "plan_seconds": planned - began,
              "run_seconds": finished - planned, "memory_start": first, "memory_end": last,
              "maxrss_kib": maxrss}
    with open(err, encoding="utf-8", errors="replace") as text:
        errors = text.read().strip()
    if status != 0:
        result["failure"] = f"the runner exited {status}: {errors}"
        return result
    with open(out) as text:
        state = json.loads(text.read())
    if state.get("games_completed") != options.games:
        result["failure"] = (f"the runner completed {state.get('games_completed')} games, "
                             f"expected {options.games}")
    elif state != expected["state"]:
        result["failure"] = "the runner's state differs from the one soak-script played to"
    elif first and last and last["VmHWM"] - first["VmHWM"] > options.max_growth_kib:
        result["failure"] = (f"memory grew: peak {first['VmHWM']} KiB at the start, "
                             f"{last['VmHWM']} KiB at the end")
    return result


def describe_memory(sample):
    return f"{sample['VmHWM']}/{sample['VmRSS']} KiB" if sample else "not sampled"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", help="a build directory holding both programs")
    parser.add_argument("--generator", help="soak-script")
    parser.add_argument("--runner", help="zovrantequimbles-headless")
    parser.add_argument("--games", type=int, default=50, help="games in each chain")
    parser.add_argument("--chains", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1, help="the first chain's seed")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--max-growth-kib", type=int, default=4096,
                        help="how far the runner's peak memory may rise after the start")
    parser.add_argument("--keep", help="keep the scripts and states in this directory")
    options = parser.parse_args()
    if options.build:
        options.generator = options.generator or os.path.join(options.build,
                                                              "tests/soak/soak-script")
        options.runner = options.runner or os.path.join(options.build,
                                                        "frontends/zovrantequimbles-headless")
    if not options.generator or not options.runner or options.games < 1 or options.chains < 1:
        parser.error("give --build or both --generator and --runner; games and chains >= 1")

    workdir = options.keep or tempfile.mkdtemp(prefix="zq-soak-")
    os.makedirs(workdir, exist_ok=True)
    began = time.monotonic()
    seeds = range(options.seed, options.seed + options.chains)
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        results = list(pool.map(lambda seed: run_chain(options, seed, workdir), seeds))
    wall = time.monotonic() - began
    if not options.keep:
        shutil.rmtree(workdir)

    failures = 0
    for result in results:
        line = f"chain {result['seed']}"
        if "games" in result:
            line += (f" (clock {result['clock']}): {result['games']} games, {result['passes']}"
                     f" passes, {result['frames']} frames, {result['script_bytes']} script bytes;"
                     f" planned in {result['plan_seconds']:.1f} s, run in"
                     f" {result['run_seconds']:.1f} s; runner VmHWM/VmRSS at the start"
                     f" {describe_memory(result['memory_start'])}, at the end"
                     f" {describe_memory(result['memory_end'])}; maxrss {result['maxrss_kib']} KiB")
        if "failure" in result:
            failures += 1
            line += f"\n  FAILED: {result['failure']}"
        print(line)
    done = [r for r in results if "games" in r]
    print(f"soak: {sum(r['games'] for r in done)} games, {sum(r['passes'] for r in done)} passes,"
          f" {sum(r['frames'] for r in done)} frames in {len(results)} chains, {wall:.1f} s;"
          f" {failures} chains failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
