"""Drives the real tarven.exe under Wine on the test run's private display, as a
person would: keys and mouse through xdotool; it reads back the window title,
the window geometry (through tarven-inspect.exe, inside Wine), the registry, the
favorites file, the loopback server's log and screenshots.

The run (prefix, display, web server) is prepared once per ctest run by
tests/wine/setup.sh; each test gets its own program folder, clean settings and
its own processes, which it ends by PID."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ.get("TARVEN_BUILD_DIR", "")
TARVEN_EXE = os.environ.get("TARVEN_EXE", "")
INSPECT_EXE = os.environ.get("TARVEN_INSPECT", "")
COMPOSE_EXE = os.environ.get("TARVEN_COMPOSE", "")
DETECT_EXE = os.environ.get("TARVEN_DETECT", "")
SETTINGS_KEY = "HKCU\\Software\\Nodu\\tarven"


def run_env():
    path = os.path.join(BUILD_DIR, "wine-run.env")
    if not os.path.exists(path):
        raise unittest.SkipTest("no Wine run prepared (wine_setup did not run): " + path)
    env = dict(os.environ)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if "=" in line:
                k, v = line.split("=", 1)
                env[k] = v
    return env


ENV = None


def env():
    global ENV
    if ENV is None:
        ENV = run_env()
    return ENV


def wine(*args, timeout=60, check=False, input_text=None):
    return subprocess.run(["wine", *args], env=env(), capture_output=True, text=True,
                          timeout=timeout, check=check, input=input_text)


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *map(str, args)], env=env(), capture_output=True,
                          text=True, timeout=timeout)


def release_keys():
    """A key sent to a window that vanished half-way can stay down on the
    display and reach the next program: release the modifiers and F4."""
    xdotool("keyup", "Alt_L", "Alt_R", "Control_L", "Control_R", "Shift_L", "Shift_R", "F4")


# --- registry ---------------------------------------------------------------

def reg_clear():
    wine("reg", "delete", SETTINGS_KEY, "/f")


def reg_set(name, value):
    wine("reg", "add", SETTINGS_KEY, "/v", name, "/t", "REG_SZ", "/d", value, "/f", check=True)


def reg_get(name, attempts=3):
    """The value's text, or None when reg.exe says it is absent. A run of
    reg.exe that says neither (on a busy machine it has come back with no
    output at all) is tried again, and after `attempts` it is an error rather
    than a value that reads as absent."""
    for _ in range(attempts):
        run = wine("reg", "query", SETTINGS_KEY, "/v", name)
        for line in run.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0] == name and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        if "Unable to find" in run.stdout + run.stderr:
            return None
        time.sleep(0.5)
    raise AssertionError("reg query %s gave no answer: rc %d, stdout %r, stderr %r"
                         % (name, run.returncode, run.stdout, run.stderr[-500:]))


# --- web server log ---------------------------------------------------------

def web_log():
    path = os.path.join(env()["TARVEN_RUN_DIR"], "web.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f]


def web_url(path):
    return "http://127.0.0.1:%s%s" % (env()["TARVEN_WEB_PORT"], path)


# --- pictures -----------------------------------------------------------------

def read_bmp(path):
    """A 24-bit BMP as (width, height, rows) with rows top-down of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    assert bpp == 24, "only 24-bit BMPs"
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        base = offset + stored * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x])
                     for x in range(width)])
    return width, abs(height), rows


def write_bmp(path, width, height, pixel):
    """Writes a 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b), y from the top."""
    stride = (width * 3 + 3) // 4 * 4
    body = bytearray()
    for stored in range(height):
        y = height - 1 - stored
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def screenshot(x, y, width, height):
    """The screen's pixels in the rectangle, rows top-down of (r, g, b)."""
    out = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                          "-depth", "8", "ppm:-"], env=env(), capture_output=True, timeout=30,
                         check=True).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields = []
    pos = 0
    while len(fields) < 4:
        while out[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not out[pos:pos + 1].isspace():
            pos += 1
        fields.append(out[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    pixels = out[pos:]
    return [[tuple(pixels[(yy * w + xx) * 3:(yy * w + xx) * 3 + 3]) for xx in range(w)]
            for yy in range(h)]


def save_screenshot_png(path, x=0, y=0, width=1280, height=1024):
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), path],
                   env=env(), timeout=30, check=True)


# --- the program ----------------------------------------------------------------

class Window:
    """One line of `tarven-inspect windows`."""

    def __init__(self, fields):
        self.handle = fields[1]
        self.left, self.top, self.right, self.bottom = map(int, fields[2:6])
        self.client_x, self.client_y, self.client_width, self.client_height = map(int, fields[6:10])
        self.visible = fields[10] == "1"
        self.title = fields[11] if len(fields) > 11 else ""


def inspect(*args, timeout=30):
    return wine(INSPECT_EXE, *args, timeout=timeout).stdout


def windows():
    result = {}
    for line in inspect("windows").splitlines():
        fields = line.rstrip("\r").split(" ", 11)
        if fields[0] in ("main", "view", "browser") and len(fields) > 1 and fields[1] != "none":
            result[fields[0]] = Window(fields)
        elif fields[0] == "focus":
            result["focus"] = fields[2] if len(fields) > 2 else ""
    return result


def move_pointer(x, y):
    """`mousemove --sync` to where the pointer already is waits for a motion
    that never comes (about 16 s): move only when it must."""
    here = xdotool("getmouselocation", "--shell").stdout
    fields = dict(line.split("=", 1) for line in here.split() if "=" in line)
    if fields.get("X") == str(x) and fields.get("Y") == str(y):
        return
    xdotool("mousemove", "--sync", x, y)


def click_dialog_button(listing, text):
    """Clicks the visible button showing `text` in an `inspect dialog` listing
    ("control ID Button visible=1 ... text=TEXT", then "rect ID L T R B").
    A click reaches a box that keys sent to the display do not always reach.
    False when the listing has no such button."""
    wanted = None
    for line in listing.splitlines():
        fields = line.split()
        if line.startswith("control ") and " Button visible=1 " in line and line.rstrip().endswith("text=" + text):
            wanted = fields[1]
        elif line.startswith("rect ") and wanted is not None and fields[1] == wanted:
            left, top, right, bottom = map(int, fields[2:6])
            move_pointer((left + right) // 2, (top + bottom) // 2)
            xdotool("click", 1)
            return True
    return False


def wait_for(predicate, timeout=10.0, interval=0.1, message="condition"):
    end = time.time() + timeout
    last = None
    while time.time() < end:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError("timed out after %.1f s waiting for %s (last: %r)" % (timeout, message, last))


class Viewer:
    """tarven.exe started from its own folder (where its favorites file lives)."""

    def __init__(self, favorites=None, subfolder="", exe=None, extra_env=None):
        self.root = tempfile.mkdtemp(prefix="tarven-e2e-", dir=env()["TMPDIR"])
        self.folder = os.path.join(self.root, subfolder) if subfolder else self.root
        os.makedirs(self.folder, exist_ok=True)
        self.exe = os.path.join(self.folder, "tarven.exe")
        shutil.copy(exe or TARVEN_EXE, self.exe)
        self.env = dict(env(), **(extra_env or {}))
        self.favorites_path = os.path.join(self.folder, "fvtarven.txt")
        if favorites is not None:
            with open(self.favorites_path, "wb") as f:
                f.write(favorites)
        self.process = None
        self.xid = None

    def start(self, wait=True):
        self.process = subprocess.Popen(["wine", self.exe], env=self.env, cwd=self.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if wait:
            self.wait_ready()
        return self

    def wait_ready(self):
        def ready():
            w = windows()
            return w if "main" in w and "view" in w and w["main"].visible else None
        # A start on a busy machine can take a while; a hang still fails here.
        wait_for(ready, timeout=45, message="the main window")
        self.xid = wait_for(self._find_xid, timeout=10, message="the X window of the main window")
        # Give the view its first timer ticks.
        time.sleep(0.3)

    def _find_xid(self):
        out = xdotool("search", "--onlyvisible", "--pid", self.process.pid).stdout.split()
        return out[0] if out else None

    def title(self):
        # A listing taken while windows come and go can miss the main window.
        w = wait_for(lambda: windows().get("main"), timeout=5, message="the main window's listing")
        return w.title

    def wait_title(self, predicate, timeout=5.0, message="title"):
        return wait_for(lambda: (lambda t: t if predicate(t) else None)(self.title()),
                        timeout=timeout, message=message)

    def key(self, *keys):
        xdotool("key", "--window", self.xid, *keys)

    def focus(self):
        xdotool("windowfocus", "--sync", self.xid)

    def click(self, x, y, button=1, repeat=1):
        move_pointer(x, y)
        if repeat > 1:
            xdotool("click", "--repeat", repeat, "--delay", 50, button)
        else:
            xdotool("click", button)

    def drag(self, x0, y0, x1, y1, steps=5):
        move_pointer(x0, y0)
        xdotool("mousedown", 1)
        time.sleep(0.1)
        for i in range(1, steps + 1):
            move_pointer(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(0.05)
        xdotool("mouseup", 1)
        time.sleep(0.2)

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def request_close(self):
        self.key("alt+F4")

    def wait_exit(self, timeout=10.0):
        """The exit code; kills the program by its PID when it hangs, and fails."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("tarven.exe did not exit within %.0f s; killed" % timeout)

    def kill(self):
        if self.alive():
            self.process.kill()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass

    def cleanup(self):
        if self.alive():
            try:
                self.request_close()
                self.process.wait(timeout=5)
            except Exception:
                pass
        self.kill()
        shutil.rmtree(self.root, ignore_errors=True)


class ViewerTest(unittest.TestCase):
    """Each test starts with clean settings and ends its program."""

    def setUp(self):
        env()
        release_keys()
        reg_clear()
        self.viewers = []

    def tearDown(self):
        for v in self.viewers:
            v.cleanup()
        release_keys()
        reg_clear()

    def start_viewer(self, favorites=None, wait=True, subfolder="", exe=None, extra_env=None):
        v = Viewer(favorites, subfolder, exe, extra_env)
        self.viewers.append(v)
        return v.start(wait=wait)
