"""One wine server for all the runs of a test that runs a Windows program under Wine many times.

Started afresh for each run it costs a second, and a run that starts while the last one's server
is quitting loses its connection to it ("recvmsg: Connection reset by peer"). One already
running serves as well. The server refuses a prefix whose folder is not there yet, as in a fresh
build tree, so the folder is made first."""

import contextlib
import os
import subprocess
import tempfile
from pathlib import Path


class WineServerFailed(Exception):
    pass


@contextlib.contextmanager
def one_wine_server(command):
    """Keeps one wine server running while the block runs, if `command` runs under wine64."""
    wine = Path(command[0])
    if wine.name != "wine64":
        yield
        return
    Path(os.environ.get("WINEPREFIX", Path.home() / ".wine")).mkdir(parents=True, exist_ok=True)
    # Its stderr into a file, not a pipe: the server it starts holds that open for ever.
    with tempfile.TemporaryFile() as errors:
        server = subprocess.run([str(wine.with_name("wineserver")), "-p"], timeout=60,
                                stdout=subprocess.DEVNULL, stderr=errors)
        errors.seek(0)
        if server.returncode != 0:
            raise WineServerFailed("the wine server for all the runs did not start: "
                                   + errors.read().decode(errors="replace").strip())
    try:
        yield
    finally:
        subprocess.run([str(wine.with_name("wineserver")), "-k"], timeout=60)
