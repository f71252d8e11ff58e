#!/usr/bin/env python3
"""The Debian packages: lintian, then installed with apt into a fresh Debian 12 and removed again.

    package_test.py --deb FILE --core-deb FILE --runner RUNNER --probe PROBE [--cache DIR]

FILE is the game's package, the second the libretro core's; PROBE, the tests' small libretro
frontend, loads the installed core in the fresh tree, whose frame must be the runner's picture.

lintian must report no error and no warning but the ones named in KEPT_WARNINGS. The package is
then installed with `apt-get install ./FILE` into a copy of a minimal Debian 12 tree
(debootstrap --variant=minbase bookworm, from the mirror this machine's apt uses, made once a
machine and kept in DIR, default /var/cache/zovrantequimbles-tests); the runner installed there
must draw the same PNG as RUNNER, the build tree's; then the package is purged, and the tree must
hold exactly the files it held before. The packages apt downloads are kept in DIR for the next
run. Needs root (chroot).
"""
import argparse
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "helpers"))
import png_image  # noqa: E402

# Warnings lintian gives that we keep: the package is not uploaded to Debian, so it closes no
# bug of Debian's (an initial upload to Debian would close its "intent to package" bug).
KEPT_WARNINGS = {"initial-upload-closes-no-bugs"}
# Notes are not counted; the one lintian gives, package-contains-documentation-outside-usr-share-doc,
# takes the web page's index.html for documentation.
SUITE = "bookworm"
IN_USE = ".in-use"
RUN = ["--clock", "12:34:56", "--frames", "10"]
# What apt and dpkg keep about themselves; every other path must be as before the install.
BOOKKEEPING = ("var/cache/apt", "var/lib/apt", "var/lib/dpkg", "var/log", "var/cache/debconf",
               "var/cache/ldconfig", "etc/ld.so.cache", "tmp")
started = time.monotonic()


def step(message):
    print(f"[{time.monotonic() - started:6.1f} s] {message}", flush=True)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    if result.returncode != 0:
        sys.exit(f"FAIL - {' '.join(map(str, command))} exited with {result.returncode}:\n"
                 f"{result.stdout[-3000:]}{result.stderr[-3000:]}")
    return result.stdout


def check_lintian(deb):
    output = subprocess.run(["lintian", "--pedantic", "--display-info", str(deb)], capture_output=True,
                            text=True).stdout
    tags = re.findall(r"^([EWIPXO]): \S+: (\S+)(.*)$", output, re.MULTILINE)
    for kind, tag, where in tags:
        print(f"lintian {kind}: {tag}{where}")
    bad = [tag for kind, tag, _ in tags
           if kind == "E" or (kind == "W" and tag not in KEPT_WARNINGS)]
    if bad:
        sys.exit(f"FAIL - lintian: {', '.join(bad)}")


def mirror_entries():
    """(uri, suite, components) of this machine's apt sources for Debian 12, in order."""
    apt = Path("/etc/apt")
    entries = []
    lists = [apt / "sources.list", *sorted((apt / "sources.list.d").glob("*.list"))]
    for path in filter(Path.is_file, lists):
        for line in path.read_text().splitlines():
            fields = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
            if len(fields) >= 4 and fields[0] == "deb":
                entries.append((fields[1], fields[2], fields[3:]))
    for path in sorted((apt / "sources.list.d").glob("*.sources")):
        for stanza in re.split(r"\n\s*\n", path.read_text()):
            fields = {}
            for line in stanza.splitlines():
                if ":" in line and not line.startswith(("#", " ")):
                    key, value = line.split(":", 1)
                    fields[key.strip().lower()] = value.split()
            if "deb" in fields.get("types", []) and fields.get("enabled", ["yes"]) != ["no"]:
                for uri in fields.get("uris", []):
                    for suite in fields.get("suites", []):
                        entries.append((uri, suite, fields.get("components", ["main"])))
    entries = [entry for entry in entries if entry[1].split("-")[0] == SUITE]
    if not any(suite == SUITE for _, suite, _ in entries):
        sys.exit(f"FAIL - this machine's apt sources name no mirror for {SUITE}")
    return entries


def claim_chroot(cache):
    """A new folder for this run's chroot, and the descriptor that marks it in use.

    Each chroot has a marker file beside it, locked for as long as its run lasts; a chroot
    whose marker nobody holds was left by a run that was killed and is cleared here. (Its own
    times say nothing: cp -a gives the chroot the base tree's.) Both happen under the cache's
    lock, so a marker always exists before its folder."""
    with open(cache / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for stale in cache.glob("chroot-*"):
            if stale.name.endswith(IN_USE) or held(Path(f"{stale}{IN_USE}")):
                continue
            shutil.rmtree(stale, ignore_errors=True)
            Path(f"{stale}{IN_USE}").unlink(missing_ok=True)
        for marker in cache.glob(f"chroot-*{IN_USE}"):
            if not Path(str(marker)[:-len(IN_USE)]).exists() and not held(marker):
                marker.unlink(missing_ok=True)
        in_use, marker = tempfile.mkstemp(prefix="chroot-", suffix=IN_USE, dir=cache)
        fcntl.flock(in_use, fcntl.LOCK_SH)
        root = Path(marker[:-len(IN_USE)])
        root.mkdir(mode=0o755)
    return root, in_use


def held(marker):
    """Whether a live run holds this chroot's marker."""
    try:
        descriptor = os.open(marker, os.O_RDONLY)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(descriptor)


def base_tree(cache, entries):
    """The minimal Debian 12 tree, made once a machine under the lock."""
    base = cache / f"{SUITE}-minbase"
    with open(cache / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not base.is_dir():
            mirror = next(uri for uri, suite, _ in entries if suite == SUITE)
            step(f"making the base tree with debootstrap (once a machine): {base}")
            building = Path(tempfile.mkdtemp(prefix="base-", dir=cache))
            try:
                run(["debootstrap", "--variant=minbase", SUITE, building, mirror])
                for deb in (building / "var/cache/apt/archives").glob("*.deb"):
                    deb.unlink()
                building.rename(base)
            finally:
                shutil.rmtree(building, ignore_errors=True)
    return base


def files_of(root):
    found = set()
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative != "." and relative.startswith(BOOKKEEPING):
            folders.clear()
            continue
        for name in folders + files:
            path = os.path.normpath(os.path.join(relative, name))
            if not path.startswith(BOOKKEEPING):
                found.add(path)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", type=Path, required=True)
    parser.add_argument("--core-deb", type=Path, required=True)
    parser.add_argument("--runner", type=Path, required=True)
    parser.add_argument("--probe", type=Path, required=True)
    parser.add_argument("--cache", type=Path, default=Path("/var/cache/zovrantequimbles-tests"))
    arguments = parser.parse_args()
    deb = arguments.deb.resolve()
    core_deb = arguments.core_deb.resolve()
    if os.geteuid() != 0:
        sys.exit("FAIL - the package test needs root, for chroot")
    for each in (deb, core_deb):
        step(f"{each.name}: {each.stat().st_size} bytes, installed size "
             f"{run(['dpkg-deb', '-f', each, 'Installed-Size']).strip()} KiB")
        print(run(["dpkg-deb", "-f", each, "Depends"]).strip())
        step(f"lintian {each.name}")
        check_lintian(each)
    multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).strip()

    entries = mirror_entries()
    cache = arguments.cache
    archives = cache / "apt-archives"
    archives.mkdir(parents=True, exist_ok=True)
    base = base_tree(cache, entries)
    root, in_use = claim_chroot(cache)
    try:
        step(f"copying the base tree into {root}")
        run(["cp", "-a", f"{base}/.", root])
        (root / "etc/apt/sources.list").write_text(
            "".join(f"deb {uri} {suite} {' '.join(parts)}\n" for uri, suite, parts in entries))
        shutil.copy("/etc/resolv.conf", root / "etc/resolv.conf")
        for cached in archives.glob("*.deb"):
            shutil.copy(cached, root / "var/cache/apt/archives")
        shutil.copy(deb, root / "tmp")
        shutil.copy(core_deb, root / "tmp")
        before = files_of(root)

        def inside(*command):
            return run(["chroot", root, "env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                        "DEBIAN_FRONTEND=noninteractive", "LC_ALL=C.UTF-8", *command])

        step("apt-get update")
        inside("apt-get", "update", "-q")
        step(f"apt-get install ./{deb.name} ./{core_deb.name}")
        inside("sh", "-c", "cd /tmp && apt-get install -y -q --no-install-recommends "
               f"./{deb.name} ./{core_deb.name}")
        with open(cache / "lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            for downloaded in (root / "var/cache/apt/archives").glob("*.deb"):
                if not (archives / downloaded.name).exists():
                    shutil.copy(downloaded, archives / f".{downloaded.name}.part")
                    os.replace(archives / f".{downloaded.name}.part", archives / downloaded.name)
        installed = [line for package in ("zovrantequimbles", "libretro-zovrantequimbles")
                     for line in inside("dpkg", "-L", package).splitlines()
                     if Path(root, line.lstrip("/")).is_file()]

        step("the installed runner against the build tree's")
        inside("/usr/games/zovrantequimbles-headless", *RUN, "--png", "/tmp/x.png")
        reference = root / "tmp/reference.png"
        run([arguments.runner, *RUN, "--png", reference])
        if (root / "tmp/x.png").read_bytes() != reference.read_bytes():
            sys.exit("FAIL - the installed runner's PNG differs from the build tree's")
        version = run([arguments.runner, "--version"])
        if inside("/usr/games/zovrantequimbles-headless", "--version") != version:
            sys.exit("FAIL - the installed runner's --version differs from the build tree's")
        step("the installed core in a libretro frontend against the build tree's runner")
        shutil.copy(arguments.probe, root / "tmp/libretro-probe")
        core = f"/usr/lib/{multiarch}/libretro/zovrantequimbles_libretro.so"
        inside("/tmp/libretro-probe", core, "--option", "zovrantequimbles_clock=fixed time",
               "--option", "zovrantequimbles_clock_hour=12", "--option",
               "zovrantequimbles_clock_minute=34", "--option", "zovrantequimbles_clock_second=56",
               "--run", "10", "--frame", "/tmp/core.ppm")
        picture = (root / "tmp/core.ppm").read_bytes().split(b"\n", 3)[3]
        expected = png_image.read_rgb(reference)
        if picture != expected:
            sys.exit("FAIL - the installed core's frame differs from the runner's picture")
        for leftover in ("x.png", "reference.png", "core.ppm", "libretro-probe"):
            (root / "tmp" / leftover).unlink()

        step("apt-get purge --autoremove zovrantequimbles libretro-zovrantequimbles")
        inside("apt-get", "purge", "-y", "-q", "--autoremove", "zovrantequimbles",
               "libretro-zovrantequimbles")
        for package in ("zovrantequimbles", "libretro-zovrantequimbles"):
            listed = subprocess.run(["chroot", root, "dpkg", "-L", package],
                                    capture_output=True, text=True)
            if listed.returncode == 0 or listed.stdout.strip():
                sys.exit(f"FAIL - dpkg -L still lists {package}:\n{listed.stdout}")
        left = [path for path in installed if Path(root, path.lstrip("/")).exists()]
        changed = (files_of(root) ^ before) | set(left)
        if changed:
            sys.exit("FAIL - the install and purge left the tree changed:\n  " +
                     "\n  ".join(sorted(changed)[:40]))
    finally:
        shutil.rmtree(root, ignore_errors=True)
        Path(f"{root}{IN_USE}").unlink(missing_ok=True)
        os.close(in_use)
    step(f"installed {len(installed)} files, ran, purged; the tree is as before")


if __name__ == "__main__":
    main()
