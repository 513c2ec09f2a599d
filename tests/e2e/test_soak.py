"""Soak: the program at 60 frames per second for a minute (TARVEN_SOAK_SECONDS
when the build is configured; 1800 for the half-hour run), while the mode, the
zoom, the doublings, the offsets and the picture under the browser area keep
changing. It fails when the process dies or when its GDI objects, image blocks
or memory grow. The program reports its own counters once a second
(tarven-soak.exe: tarven.exe with tests/soak/soak_report_win.cpp linked in),
since under Wine other processes cannot read them; the resident memory is also
read from Linux. The first and last numbers are printed."""
import os
import subprocess
import tempfile
import time

import harness
from harness import ViewerTest
from test_view import pair_pixel, scene_pixel

SECONDS = int(os.environ.get("TARVEN_SOAK_SECONDS", "60"))
SOAK_EXE = os.environ.get("TARVEN_SOAK_EXE", "")
# Keys that change the picture and open no dialog: modes, zoom, fit and 100 %,
# doublings, swap, offsets, reset.
KEYS = ["0", "Next", "1", "Right", "2", "w", "3", "Prior", "Prior", "4", "y", "5", "Down", "x",
        "6", "Next", "Next", "Next", "7", "f", "8", "Left", "Up", "9", "j", "w", "y", "Escape"]
WARM_UP = 10  # seconds before the baseline: heaps and caches settle first
GDI_SLOTS = 50  # the GDI table's top may move a little, never climb
MEMORY_BYTES = 8 * 1024 * 1024


def parse(line):
    return {k: int(v) for k, v in (field.split("=") for field in line.split())}


def resident_bytes(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


class Soak(ViewerTest):
    def setUp(self):
        super().setUp()
        if not SOAK_EXE:
            self.skipTest("no tarven-soak.exe given (TARVEN_SOAK_EXE)")
        self.folder = tempfile.mkdtemp(prefix="tarven-soak-", dir=harness.env()["TMPDIR"])
        self.popups = []

    def tearDown(self):
        for p in self.popups:
            if p.poll() is None:
                p.kill()
                p.wait(timeout=10)
            p.stdout.close()
        super().tearDown()
        subprocess.run(["rm", "-rf", self.folder])

    def show(self, path, host):
        """Puts a picture over the browser area, then takes the previous one away."""
        p = subprocess.Popen(["wine", harness.INSPECT_EXE, "show", path, str(host.client_x),
                              str(host.client_y)], env=harness.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.assertTrue(p.stdout.readline().startswith("shown"), "a picture did not show")
        self.popups.append(p)
        while len(self.popups) > 1:
            old = self.popups.pop(0)
            old.kill()
            old.wait(timeout=10)
            old.stdout.close()

    def test_sixty_frames_a_second_leave_no_trace(self):
        harness.reg_set("Capfrq", "60")
        report = os.path.join(self.folder, "report.txt")
        v = self.start_viewer(exe=SOAK_EXE, extra_env={"TARVEN_SOAK_REPORT": "Z:" + report.replace("/", "\\")})
        host = harness.windows()["browser"]
        width, height = host.client_width, host.client_height
        pictures = []
        for i, pixel in enumerate([pair_pixel(width & ~1), scene_pixel(width & ~1, height),
                                   lambda x, y: ((x * 3) % 256, (y * 5) % 256, (x ^ y) % 256)]):
            path = os.path.join(self.folder, "picture%d.bmp" % i)
            harness.write_bmp(path, width, height, pixel)
            pictures.append(path)

        start = time.time()
        resident = []
        step = 0
        while time.time() - start < SECONDS:
            if step % 4 == 0:
                self.show(pictures[(step // 4) % len(pictures)], host)
                resident.append((time.time() - start, resident_bytes(v.process.pid)))
            v.key(KEYS[step % len(KEYS)])
            step += 1
            time.sleep(0.5)
            self.assertTrue(v.alive(), "tarven.exe died after %.0f s" % (time.time() - start))

        samples = []
        with open(report) as f:
            samples = [parse(line) for line in f if line.strip()]
        self.assertGreater(len(samples), SECONDS // 2, "the program reported too seldom")
        base = next(s for s in samples if s["ms"] >= WARM_UP * 1000)
        end = samples[-1]
        rss_base = next(r for t, r in resident if t >= WARM_UP)
        rss_end = resident[-1][1]
        frames = (end["frames"] - base["frames"]) * 1000.0 / max(1, end["ms"] - base["ms"])
        print("\nsoak: %d s, %d key presses, %d pictures shown, %.1f frames a second made"
              % (SECONDS, step, (step + 3) // 4, frames))
        for name, s, rss in (("start", base, rss_base), ("end", end, rss_end)):
            print("soak %s (%5.1f s): GDI objects %d, GDI table top %d, USER objects %d, image blocks %d, "
                  "private %.1f MB, working set %.1f MB, resident %.1f MB"
                  % (name, s["ms"] / 1000.0, s["gdi"], s["gdislot"], s["user"], s["blocks"],
                     s["private"] / 1048576.0, s["working"] / 1048576.0, rss / 1048576.0))
        self.assertTrue(v.alive(), "tarven.exe died")
        self.assertLessEqual(end["gdi"], base["gdi"] + GDI_SLOTS)
        self.assertLessEqual(end["user"], base["user"] + GDI_SLOTS)
        self.assertLess(end["gdislot"], base["gdislot"] + GDI_SLOTS)
        # Between two messages only the frame on show is alive (none when the
        # settings give no picture).
        self.assertLessEqual(max(s["blocks"] for s in samples), 1)
        self.assertLess(end["private"], base["private"] + MEMORY_BYTES)
        self.assertLess(end["working"], base["working"] + MEMORY_BYTES)
        self.assertLess(rss_end, rss_base + MEMORY_BYTES)
