"""A private X session for driving the program as a user would: Xvfb, openbox, the
clipboard seen through xclip, screenshots through ImageMagick's import.

Every process started here is registered with the session and stopped when it closes,
and dies with this script if the script is killed outright (parent-death signal)."""

import ctypes
import itertools
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from PIL import Image

SCREEN = (1600, 1000)
TOOL_TIMEOUT = 30.0         # one call of xdotool, xclip, xwininfo, import, on a busy machine
START_TIMEOUT = 60.0        # the X server or the window manager coming up
STOP_TIMEOUT = 5.0

_PR_SET_PDEATHSIG = 1
try:
    _libc = ctypes.CDLL("libc.so.6", use_errno=True)
except OSError:
    _libc = None


def _die_with_parent():
    # Runs in the child between fork and exec: ends it when this script ends.
    if _libc is not None:
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class ToolError(Exception):
    pass


def poll(predicate, timeout, interval=0.05):
    """Calls predicate until it returns something true or the time is up; returns the
    last value it gave."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


_probes = itertools.count(1)


def read_line(fd, timeout, silent, ended, log):
    """The first line a starting process writes to fd, without its newline; a ToolError
    saying `silent` or `ended`, with log(), when none comes within timeout."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise ToolError("%s: %s" % (silent, log()))
        chunk = os.read(fd, 256)
        if not chunk:
            raise ToolError("%s: %s" % (ended, log()))
        data += chunk
    return data.decode().strip()


class Session:
    def __init__(self, screen=SCREEN):
        self.screen = screen
        self.root = tempfile.mkdtemp(prefix="velomarin-e2e-")
        self.home = self._private_dir("home")
        self.cache = self._private_dir("cache")
        self.runtime = self._private_dir("runtime")
        self.processes = []
        self.display = None
        self.server = None  # the Xvfb of the display, not one of a start given up
        self.env = self._clean_environment()

    def _private_dir(self, name):
        path = os.path.join(self.root, name)
        os.mkdir(path, 0o700)
        os.chmod(path, 0o700)
        return path

    def _clean_environment(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND_", "DBUS_SESSION"))
               and k not in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER")}
        env.update(HOME=self.home, XDG_CACHE_HOME=self.cache, XDG_RUNTIME_DIR=self.runtime,
                   QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        return env

    # --- processes ---------------------------------------------------------------

    def spawn(self, args, env=None, log_name=None, **kwargs):
        log = subprocess.DEVNULL
        if log_name:
            log = open(os.path.join(self.root, log_name), "ab")
        try:
            process = subprocess.Popen(args, env=env or self.env, stdout=log, stderr=log,
                                       stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                       preexec_fn=_die_with_parent, **kwargs)
        finally:
            if log is not subprocess.DEVNULL:
                log.close()
        self.processes.append(process)
        return process

    def stop_process(self, process, timeout=STOP_TIMEOUT):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout)
        if process in self.processes:
            self.processes.remove(process)

    def log(self, name):
        try:
            with open(os.path.join(self.root, name), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    # --- the X server and the window manager -------------------------------------

    def start(self, attempts=3):
        """Starts Xvfb on a free display and openbox on it. Another X server coming and
        going on this machine can take the display from under a new one: that start is
        given up and made again, its Xvfb kept until the end so that the next one takes
        another display number."""
        for attempt in range(1, attempts + 1):
            problem = self._start_once()
            if problem is None:
                return
            if attempt == attempts:
                raise ToolError(problem)
            print("note: X session start %d failed, trying again: %s" % (attempt, problem), flush=True)

    def _start_once(self):
        for name in ("xvfb.log", "openbox.log"):
            open(os.path.join(self.root, name), "wb").close()
        read_end, write_end = os.pipe()
        try:
            xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "%dx%dx24" % self.screen, "-dpi", "96", "-nolisten", "tcp"],
                              log_name="xvfb.log", pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            self.display = ":" + self._read_display_number(read_end)
        except ToolError as error:
            return str(error)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.env["DISPLAY"] = self.display
        openbox = self.spawn(["openbox"], log_name="openbox.log")
        # An openbox that could not open the display ends at once: no use waiting on it.
        if (not poll(lambda: self._wm_running() or openbox.poll() is not None, START_TIMEOUT, 0.1)
                or openbox.poll() is not None or not self.wait_wm_manages()):
            self.stop_process(openbox)
            return ("openbox did not come up on %s (Xvfb %s): %s %s"
                    % (self.display, "running" if xvfb.poll() is None else "ended with %s" % xvfb.returncode,
                       self.log("openbox.log").strip(), self.log("xvfb.log").strip()))
        self.server = xvfb
        return None

    def windows_named(self, pattern):
        """The ids of the windows whose name matches the pattern (a regular expression),
        oldest first; none while there are none."""
        found = self.run(["xdotool", "search", "--name", pattern], check=False)
        return found.stdout.decode().split() if found.returncode == 0 else []

    def wait_wm_manages(self):
        """Waits until the window manager maps the windows it is asked to: a probe window
        is mapped and made viewable. openbox names its check window before it handles
        map requests, and a window mapped in between (weston's output, the program's) was
        seen to stay unmapped for good."""
        title = "velomarin-wm-probe-%d" % next(_probes)
        probe = self.spawn(["xmessage", "-title", title, "-name", title, title])
        try:
            def viewable():
                for window in self.windows_named("^%s$" % title):
                    info = self.run(["xwininfo", "-id", window], check=False).stdout
                    if b"Map State: IsViewable" in info:
                        return True
                return False
            return poll(viewable, START_TIMEOUT, 0.05)
        finally:
            self.stop_process(probe)

    def _read_display_number(self, fd):
        return read_line(fd, START_TIMEOUT, "Xvfb gave no display number", "Xvfb ended before it was ready",
                         lambda: self.log("xvfb.log"))

    def _wm_running(self):
        result = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return result.returncode == 0 and b"window id" in result.stdout

    def close(self):
        for process in reversed(list(self.processes)):
            try:
                self.stop_process(process)
            except Exception:  # keep stopping the others
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    # --- tools -------------------------------------------------------------------

    def run(self, args, timeout=TOOL_TIMEOUT, check=True, input=None):
        try:
            result = subprocess.run(args, env=self.env, input=input, capture_output=True,
                                    timeout=timeout, preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired:
            raise ToolError("%s did not finish within %.0f s" % (" ".join(args), timeout))
        if check and result.returncode != 0:
            raise ToolError("%s failed (%d): %s" % (" ".join(args), result.returncode,
                                                    result.stderr.decode("utf-8", "replace").strip()))
        return result

    # --- the clipboard, as another program sees it -------------------------------

    def clipboard(self, target=None):
        """(ok, bytes): ok is False when xclip reported an error or hung, which is what
        an empty or ownerless clipboard gives for most targets."""
        args = ["xclip", "-selection", "clipboard", "-o"]
        if target:
            args += ["-t", target]
        try:
            result = self.run(args, timeout=10.0, check=False)
        except ToolError:
            return False, b""
        return result.returncode == 0, result.stdout

    def clipboard_targets(self):
        ok, data = self.clipboard("TARGETS")
        return data.decode("utf-8", "replace").split() if ok else []

    def offer_text(self, text):
        """Puts text on the clipboard from another program (xclip, which keeps running
        until something else takes the clipboard) and waits until it is readable."""
        process = self.spawn(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                             stdin=subprocess.PIPE)
        process.stdin.write(text.encode())
        process.stdin.close()
        # xclip ends when another program takes the clipboard from it.
        if not poll(lambda: self.clipboard() == (True, text.encode()) or process.poll() is not None, TOOL_TIMEOUT,
                    0.05) or process.poll() is not None:
            self.stop_process(process)
            raise ToolError("xclip could not put %r on the clipboard" % text)
        return process

    # --- screenshots ----------------------------------------------------------------

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], timeout=30.0)
        with Image.open(path) as image:
            return image.convert("RGB")
