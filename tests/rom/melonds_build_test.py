#!/usr/bin/env python3
"""melonds_build.py's cache, with a small stand-in for melonDS's source (a CMake project that
makes a program of that name): runs at the same time build it once and agree on it, a build is
found again by its tarball's sha256, another tarball gets its own, and a build that fails
leaves neither a half-made entry nor its temporary folder behind."""
import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.dont_write_bytecode = True
BUILDER = pathlib.Path(__file__).resolve().parent / "melonds_build.py"


def stand_in_tarball(path, message, broken=False):
    """A tarball laid out as melonDS's (one top folder) whose build makes `melonDS`."""
    with tempfile.TemporaryDirectory() as work:
        top = pathlib.Path(work) / "stand-in-1.0"
        top.mkdir()
        (top / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.16)\nproject(stand_in C)\n"
            + ("this is not cmake(\n" if broken else "")
            + "add_executable(melonDS main.c)\n")
        (top / "main.c").write_text(
            f'#include <stdio.h>\nint main(void) {{ puts("{message}"); return 0; }}\n')
        with tarfile.open(path, "w:xz") as archive:
            archive.add(top, arcname=top.name)
    return path


class CacheTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="zq-melonds-build-test-")
        self.root = pathlib.Path(self.work.name)
        self.environment = dict(os.environ, XDG_CACHE_HOME=str(self.root / "cache"),
                                CMAKE_BUILD_PARALLEL_LEVEL="1")

    def tearDown(self):
        self.work.cleanup()

    def start(self, tarball):
        return subprocess.Popen([sys.executable, str(BUILDER), "--tarball", str(tarball)],
                                env=self.environment, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def build(self, tarball):
        process = self.start(tarball)
        out, errors = process.communicate(timeout=300)
        return process.returncode, out.strip(), errors

    def cache(self):
        return self.root / "cache" / "zovrantequimbles-tests"

    def test_runs_at_the_same_time_build_once_and_agree(self):
        tarball = stand_in_tarball(self.root / "one.tar.xz", "one")
        runs = [self.start(tarball) for _ in range(3)]
        results = [(run.wait(timeout=300), *run.communicate()) for run in runs]
        self.assertEqual([status for status, _, _ in results], [0, 0, 0], results)
        paths = {out.strip() for _, out, _ in results}
        self.assertEqual(len(paths), 1, paths)
        self.assertEqual(sum("building melonDS" in errors for _, _, errors in results), 1)
        program = pathlib.Path(paths.pop())
        self.assertEqual(subprocess.run([program], capture_output=True, text=True).stdout,
                         "one\n")

    def test_found_again_by_the_tarball_and_another_gets_its_own(self):
        first = stand_in_tarball(self.root / "first.tar.xz", "first")
        status, path, _ = self.build(first)
        self.assertEqual(status, 0)
        status, again, errors = self.build(first)
        self.assertEqual((status, again), (0, path))
        self.assertNotIn("building", errors)
        second = stand_in_tarball(self.root / "second.tar.xz", "second")
        status, other, _ = self.build(second)
        self.assertEqual(status, 0)
        self.assertNotEqual(other, path)
        self.assertTrue(pathlib.Path(path).is_file())  # the first is kept
        self.assertEqual(subprocess.run([other], capture_output=True, text=True).stdout,
                         "second\n")

    def test_a_failed_build_leaves_only_its_log(self):
        broken = stand_in_tarball(self.root / "broken.tar.xz", "broken", broken=True)
        status, out, errors = self.build(broken)
        self.assertEqual(status, 2)
        self.assertEqual(out, "")
        last = errors.strip().splitlines()[-1]
        self.assertTrue(last.startswith("melonds_build.py: cmake failed"), errors)
        self.assertIn(".log", last)
        left = sorted(p.name for p in self.cache().iterdir())
        self.assertEqual([name for name in left if not name.endswith((".log", ".lock"))], [],
                         left)

    def test_no_tarball_is_one_line(self):
        status, out, errors = self.build(self.root / "missing.tar.xz")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(errors.count("\n"), 1, errors)


if __name__ == "__main__":
    unittest.main()
