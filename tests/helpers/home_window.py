"""The window started for a test in a home of its own: its settings file, its stderr kept, its
keys pressed through xdotool, and its end by Esc checked.

    window = home_window.HomeWindow(program, work, display, "name", ["--speak"],
                                    env=lambda home: {"SPEECHD_ADDRESS": ...},
                                    settings="speak = on\\n", keys={"start": "Return"})

`env` gives the variables the test adds for the window's home; `keys` names keys by the test's
own words, any other name going to xdotool as it is."""

import os
import subprocess

from scenarios import Failure


class HomeWindow:
    def __init__(self, program, work, display, name, arguments, env=None, settings=None,
                 keys=None):
        self.home = os.path.join(work, name)
        config = os.path.join(self.home, ".config")
        os.makedirs(os.path.join(config, "zovrantequimbles"))
        if settings:
            with open(os.path.join(config, "zovrantequimbles", "settings.ini"), "w") as out:
                out.write(settings)
        self.keys = keys or {}
        self.env = dict(os.environ, DISPLAY=display, HOME=self.home, XDG_CONFIG_HOME=config,
                        **(env(self.home) if env else {}))
        self.stderr_path = os.path.join(self.home, "stderr")
        with open(self.stderr_path, "wb") as errors:
            self.process = subprocess.Popen([program, *arguments], cwd=self.home, env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                             "^zovrantequimbles$", timeout=20).split()
        self.xdotool("windowfocus", "--sync", found[0])

    def xdotool(self, *arguments, timeout=10):
        result = subprocess.run(["xdotool", *arguments], env=self.env, timeout=timeout,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def press(self, name):
        if self.process.poll() is not None:
            raise Failure("the window ended: %s" % self.errors())
        self.xdotool("key", "--clearmodifiers", self.keys.get(name, name))

    def errors(self):
        with open(self.stderr_path, errors="replace") as errors:
            return errors.read()

    def close(self):
        self.press("Escape")
        status = self.process.wait(timeout=10)
        if status != 0:
            raise Failure("Esc ended the window with status %d: %s" % (status, self.errors()))
