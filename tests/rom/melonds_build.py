#!/usr/bin/env python3
"""melonDS for the tests, built once a machine from its source tarball, outside the repository.

The build is kept in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), under
zovrantequimbles-tests/melonds-<recipe>-<the tarball's sha256>/: the program `melonDS`, and
the whole configuration file it writes on its first run (`melonDS.toml`), which sessions edit
rather than write from nothing (a partial file can make melonDS's own writer throw and end
it). melonDS writes that file only once a ROM has started, so the first session to need it
makes it with its own ROM (`config_template`). Runs at the same time wait for one another on
a lock in the cache folder; a build that fails or is interrupted leaves nothing behind but
its log.

    melonds_build.py --tarball FILE      builds if needed, prints the program's path
"""
import argparse
import contextlib
import fcntl
import hashlib
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

# Raised whenever the way it is built changes, so that a cached build of another recipe is
# not taken for this one.
RECIPE = 1
CMAKE_OPTIONS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DUSE_SYSTEM_LIBSLIRP=ON"]
MAX_JOBS = 6  # a fair share of a machine shared with others
FIRST_RUN_SECONDS = 30  # for the first run to write its configuration file
PROGRAM, CONFIG = "melonDS", "melonDS.toml"


class BuildError(Exception):
    pass


def cache_root():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return pathlib.Path(base) / "zovrantequimbles-tests"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as source:
        for block in iter(lambda: source.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


class Build:
    """Where a cached build of one tarball lives."""

    def __init__(self, tarball):
        self.tarball = pathlib.Path(tarball).resolve()
        self.key = f"melonds-{RECIPE}-{sha256(self.tarball)}"
        self.folder = cache_root() / self.key
        self.program = self.folder / PROGRAM
        self.default_config = self.folder / CONFIG

    def ready(self):
        return self.program.is_file()

    def config_template(self, rom):
        """The configuration file melonDS writes on its first run, made once with rom."""
        if not self.default_config.is_file():
            with _locked():
                if not self.default_config.is_file():
                    with tempfile.TemporaryDirectory(prefix=".config-", dir=self.folder) as work:
                        text = _first_run_config(self.program, pathlib.Path(work), rom)
                        partial = self.folder / f"{CONFIG}.partial"
                        partial.write_text(text)
                        partial.rename(self.default_config)
        return self.default_config.read_text()


@contextlib.contextmanager
def _locked():
    try:
        cache_root().mkdir(parents=True, exist_ok=True)
        lock = open(cache_root() / "melonds.lock", "w")
    except OSError as error:
        raise BuildError(f"cannot use the cache folder {cache_root()}: {error}") from None
    with lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # another run may be building: wait for it
        yield


def _jobs():
    level = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    return level if level.isdigit() else str(min(MAX_JOBS, len(os.sched_getaffinity(0))))


def _run(arguments, log, **options):
    log.write(f"$ {' '.join(str(a) for a in arguments)}\n")
    log.flush()
    result = subprocess.run([str(a) for a in arguments], stdout=log, stderr=subprocess.STDOUT,
                            **options)
    if result.returncode != 0:
        raise BuildError(f"{arguments[0]} failed with status {result.returncode}")


def _first_run_config(program, work, rom):
    """The whole configuration file melonDS writes when it first runs a ROM, with no display.
    (It makes its own folder in XDG_CONFIG_HOME but not that one: a missing one stops it with
    a message box.)"""
    config_home = work / "config"
    config_home.mkdir()
    config = config_home / "melonDS" / CONFIG
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=str(config_home),
                       HOME=str(work), XDG_RUNTIME_DIR=str(work))
    environment.pop("DISPLAY", None)
    environment.pop("WAYLAND_DISPLAY", None)
    process = subprocess.Popen([str(program), str(rom)], env=environment, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + FIRST_RUN_SECONDS
        last_size = -1
        while time.monotonic() < deadline and process.poll() is None:
            size = config.stat().st_size if config.is_file() else -1
            if size > 0 and size == last_size:
                break
            last_size = size
            time.sleep(0.2)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGINT)  # it ignores SIGTERM
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    if not config.is_file() or config.stat().st_size == 0:
        raise BuildError(f"melonDS wrote no configuration file on its first run of {rom}")
    return config.read_text()


def _build_into(build, log):
    """Builds in a temporary folder beside the cache entry, then renames it into place."""
    build.folder.parent.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix=f".{build.key}-", dir=build.folder.parent))
    try:
        source = work / "source"
        source.mkdir()
        _run(["tar", "-xf", build.tarball, "-C", source, "--strip-components=1"], log)
        _run(["cmake", "-S", source, "-B", work / "build", *CMAKE_OPTIONS], log)
        _run(["cmake", "--build", work / "build", "-j", _jobs()], log)
        built = work / "build" / PROGRAM
        if not built.is_file():
            raise BuildError(f"the build made no {PROGRAM}")
        entry = work / "entry"
        entry.mkdir()
        shutil.copy2(built, entry / PROGRAM)
        shutil.rmtree(build.folder, ignore_errors=True)  # an unfinished entry of an old run
        entry.rename(build.folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def ensure_built(tarball, report=print):
    """The cached build of tarball, made first if there is none; raises BuildError."""
    if not pathlib.Path(tarball).is_file():
        raise BuildError(f"no melonDS source tarball at {tarball}")
    build = Build(tarball)
    if build.ready():
        return build
    with _locked():
        if build.ready():
            return build
        for stale in cache_root().glob(".melonds-*"):  # left by a build that was killed
            shutil.rmtree(stale, ignore_errors=True)
        log_path = cache_root() / f"{build.key}.log"
        report(f"building melonDS from {build.tarball} (once a machine) into {build.folder}; "
               f"log: {log_path}")
        began = time.monotonic()
        try:
            with open(log_path, "w") as log:
                _build_into(build, log)
        except BuildError as error:
            raise BuildError(f"{error}; see {log_path}") from None
        except OSError as error:
            raise BuildError(f"cannot build melonDS in {cache_root()}: {error}") from None
        report(f"built melonDS in {time.monotonic() - began:.0f} s")
    return build


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tarball", required=True, type=pathlib.Path)
    args = parser.parse_args()
    try:
        build = ensure_built(args.tarball, report=lambda line: print(line, file=sys.stderr))
    except BuildError as error:
        print(f"melonds_build.py: {error}", file=sys.stderr)
        return 2
    print(build.program)
    return 0


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        sys.exit(main())
    sys.exit(130)
