"""An Xvfb of one's own, for the tests and benches that need an X display.

Xvfb's -displayfd takes no lock file, so servers started together by it can end up sharing
a display number; and the lowest free number, which Xvfb would otherwise pick, is the one
most likely to be taken at the same moment by another. So the number is drawn at random from
a wide range, the lock file must name our server, and its socket must answer."""

import os
import random
import socket
import subprocess
import time

ATTEMPTS = 20
READY_SECONDS = 20


def start_xvfb(size="1024x768x24", options=()):
    """Returns (server process, display name such as ":4711"), or None. options: more of
    Xvfb's, such as "-r" (no key auto-repeat)."""
    for _ in range(ATTEMPTS):
        number = random.randrange(1000, 30000)
        if os.path.exists(lock_path(number)):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", size, "-nolisten",
                                   "tcp", "-noreset", *options],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if ready(number, server):
            return server, ":%d" % number
        stop(server)
    return None


def stop(process):
    if process.poll() is None:
        process.terminate()  # Xvfb then removes its lock file and socket
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def lock_path(number):
    return "/tmp/.X%d-lock" % number


def ready(number, server):
    deadline = time.monotonic() + READY_SECONDS
    while time.monotonic() < deadline and server.poll() is None:
        if lock_owner(number) == server.pid:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
                try:
                    connection.connect("/tmp/.X11-unix/X%d" % number)
                    return True
                except OSError:
                    pass
        time.sleep(0.02)
    return False


def lock_owner(number):
    try:
        with open(lock_path(number)) as lock:
            return int(lock.read().strip())
    except (OSError, ValueError):
        return None
