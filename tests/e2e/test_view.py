# limit: 200
"""The view shows the browser area grabbed from the screen and composed, pixel
for pixel. A known stereo pair is shown in a topmost window exactly over the
browser host window (without Gecko the control itself draws nothing); the view
must then show what tarven-compose makes of the same frame and state."""
import os
import random
import subprocess
import tempfile
import time
import unittest

import harness
from harness import ViewerTest
from scenes import pair_pixel, scene_pixel


class PictureTest(ViewerTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="tarven-view-", dir=harness.env()["TMPDIR"])
        self.popup = None

    def tearDown(self):
        self.hide_pair()
        super().tearDown()
        subprocess.run(["rm", "-rf", self.folder])

    def show_pair(self, scene=False):
        """Shows the pair over the browser host window; returns the frame's path
        (the browser area: width rounded down to even) and the windows."""
        w = harness.windows()
        host = w["browser"]
        width, height = host.client_width, host.client_height
        pixel = scene_pixel(width & ~1, height) if scene else pair_pixel(width & ~1)
        shown = os.path.join(self.folder, "shown.bmp")
        harness.write_bmp(shown, width, height, pixel)
        frame = os.path.join(self.folder, "frame.bmp")
        harness.write_bmp(frame, width & ~1, height, pixel)
        self.popup = subprocess.Popen(["wine", harness.INSPECT_EXE, "show", shown, str(host.client_x),
                                       str(host.client_y)], env=harness.env(), stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
        line = self.popup.stdout.readline()
        self.assertTrue(line.startswith("shown"), "the test picture did not show: %r" % line)
        self.popup_xid = harness.wait_for(
            lambda: harness.xdotool("search", "--onlyvisible", "--pid", self.popup.pid).stdout.split(),
            message="the test picture's X window")[0]
        time.sleep(0.5)
        return frame, w

    def raise_pair(self):
        """A click raises the program's window on the display (there is no
        window manager to keep the topmost picture above it)."""
        harness.xdotool("windowraise", self.popup_xid)
        time.sleep(0.4)

    def compose(self, frame, mode, dx=0, dy=0, zoom=100, crop=None):
        source = frame
        if crop is not None:
            _, _, rows = harness.read_bmp(frame)
            left, top, right, bottom = crop
            source = os.path.join(self.folder, "crop.bmp")
            harness.write_bmp(source, right - left, bottom - top, lambda x, y: rows[top + y][left + x])
        out = os.path.join(self.folder, "expected.bmp")
        result = harness.wine(harness.COMPOSE_EXE, "--mode", str(mode), "--dx", str(dx), "--dy", str(dy),
                              "--zoom", str(zoom), source, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        return harness.read_bmp(out)

    def hide_pair(self):
        if self.popup is not None and self.popup.poll() is None:
            self.popup.kill()
            self.popup.wait(timeout=10)
        self.popup = None

    def assert_view_shows(self, expected, windows, mode=0):
        """The view's client area holds the expected picture where the view
        places it (centred on the browser's client size, for the interleaved
        modes aligned to the screen's pixels) and black around it."""
        width, height, _ = expected
        view, host = windows["view"], windows["browser"]
        x0, y0 = placed(mode, view, host.client_width, host.client_height, width, height)
        shot = harness.screenshot(view.client_x, view.client_y, view.client_width, view.client_height)
        mismatches = view_mismatches(shot, expected, x0, y0)
        self.assertEqual(len(mismatches), 0, "%d pixels differ, first %r" % (len(mismatches), mismatches[:3]))


def centred(cw, ch, width, height):
    """The picture's corner centred on the browser's client size (halves
    truncated toward zero)."""
    return int((cw - width) / 2), int((ch - height) / 2)


def placed(mode, view, cw, ch, width, height):
    """Where the view puts the picture: centred, and in the interleaved modes
    one pixel right or down when the first image's lines would otherwise fall
    on odd screen rows or columns (Wine's one monitor starts at 0, 0). Rows
    are stored bottom-up, so the first image's first row is the picture's
    bottom row; its first column, sub-pixel triple and cell are on the left."""
    x0, y0 = centred(cw, ch, width, height)
    left, bottom = view.client_x + x0, view.client_y + y0 + height - 1
    if mode == 7 and bottom % 2:
        y0 += 1
    elif mode in (8, 80) and left % 2:
        x0 += 1
    elif mode == 9 and (left + bottom) % 2:
        x0 += 1
    return x0, y0


def view_mismatches(shot, expected, x0, y0):
    """The pixels of the view's screenshot that differ from the picture at
    (x0, y0) with black around it: (x, y, seen, wanted)."""
    width, height, rows = expected
    black = (0, 0, 0)
    out = []
    for y, line in enumerate(shot):
        vw = len(line)
        ey = y - y0
        if 0 <= ey < height:
            lo, hi = max(0, x0), max(max(0, x0), min(vw, x0 + width))
            want = [black] * lo + rows[ey][lo - x0:hi - x0] + [black] * (vw - hi)
        else:
            want = [black] * vw
        if line != want:
            out.extend((x, y, a, b) for x, (a, b) in enumerate(zip(line, want)) if a != b)
    return out


class ComposedPicture(PictureTest):
    def test_modes_offsets_and_zooms_pixel_for_pixel(self):
        v = self.start_viewer()
        frame, w = self.show_pair()
        # (keys, mode, dx, dy, zoom): each row starts from the state the previous one left.
        cases = [
            ([], 3, 0, 0, 100),
            (["0"], 0, 0, 0, 100),
            (["Left", "Left", "Left", "Up"], 0, 3, -1, 100),
            (["5"], 5, 3, -1, 100),
            (["7", "Next"], 7, 3, -1, 90),
            (["Escape", "1", "Right", "Down", "Down"], 1, -1, 2, 100),
        ]
        for keys, mode, dx, dy, zoom in cases:
            with self.subTest(keys=keys):
                if keys:
                    v.key(*keys)
                v.wait_title(lambda t, m=mode, x=dx, y=dy, z=zoom: "(dx=%d,dy=%d," % (x, y) in t
                             and "zoom=%d," % z in t, message="the state in the title")
                time.sleep(0.4)  # a few ticks: the erase and the new frame
                self.assert_view_shows(self.compose(frame, mode, dx, dy, zoom), w, mode)

    def test_a_scene_as_anaglyphs(self):
        v = self.start_viewer()
        frame, w = self.show_pair(scene=True)
        for key, mode in (("5", 5), ("3", 3)):
            v.key(key)
            v.wait_title(lambda t, m=mode: ",%s," % ("Dubois Anaglyph", "Color Anaglyph")[m == 3] in t,
                         message="mode %d" % mode)
            time.sleep(0.4)
            self.assert_view_shows(self.compose(frame, mode), w, mode)
        # The README's picture of the window at work.
        m = w["main"]
        harness.save_screenshot_png(os.path.join(harness.BUILD_DIR, "tarven-window.png"),
                                    m.left, m.top, m.right - m.left, m.bottom - m.top)

    def test_selected_capture_area_is_composed(self):
        v = self.start_viewer()
        frame, w = self.show_pair()
        view = w["view"]
        v.key("0")
        v.key("t")
        time.sleep(0.5)
        # While choosing, the view shows the whole browser area one to one.
        self.assert_view_shows(harness.read_bmp(frame), w)
        v.drag(view.client_x + 300, view.client_y + 200, view.client_x + 100, view.client_y + 50)
        v.wait_title(lambda t: "Side-by-side" in t, message="the title after the selection")
        self.raise_pair()
        self.assert_view_shows(self.compose(frame, 0, crop=(100, 50, 300, 200)), w)


class LivePictureAfterSetCaptureArea(PictureTest):
    def test_escape_after_t_shows_a_new_picture_composed(self):
        v = self.start_viewer()
        frame, w = self.show_pair()
        v.key("3")
        v.wait_title(lambda t: ",Color Anaglyph," in t, message="mode 3")
        v.key("t")
        time.sleep(0.5)
        # While choosing, the view holds a still image of the whole browser area.
        self.assert_view_shows(harness.read_bmp(frame), w)
        v.key("Escape")
        time.sleep(0.3)
        # A new picture over the browser area: the view follows it live again.
        self.popup.kill()
        self.popup.wait(timeout=10)
        frame, w = self.show_pair(scene=True)
        time.sleep(0.4)
        self.assert_view_shows(self.compose(frame, 3), w)


class Gestures(PictureTest):
    def test_drag_double_click_wheel_and_narrow_selection(self):
        v = self.start_viewer()
        view = harness.windows()["view"]
        cx, cy = view.client_x + view.client_width // 2, view.client_y + view.client_height // 2
        v.drag(cx, cy, cx + 30, cy)
        v.wait_title(lambda t: "(dx=30,dy=0," in t, message="the dragged offset")
        v.key("Down")
        v.wait_title(lambda t: "(dx=30,dy=1," in t, message="dy")
        v.click(cx, cy, repeat=2)
        v.wait_title(lambda t: "(dx=0,dy=0," in t, message="the double-click reset")
        v.key("Next", "Next")
        v.wait_title(lambda t: "zoom=81," in t, message="zoom down by keys")
        harness.move_pointer(cx, cy)
        harness.xdotool("click", 4)
        v.wait_title(lambda t: "zoom=89," in t, message="wheel forward zooms up")
        harness.xdotool("click", 5)
        v.wait_title(lambda t: "zoom=80," in t, message="wheel backward zooms down")
        # A selection 9 pixels wide is dropped: the whole area is captured again.
        v.key("t")
        time.sleep(0.3)
        v.drag(view.client_x + 100, view.client_y + 50, view.client_x + 109, view.client_y + 300)
        time.sleep(0.3)
        v.key("f")  # fit to window without a capture area: 100
        v.wait_title(lambda t: "zoom=100," in t, message="no capture area after a narrow selection")

    def test_right_button_opens_the_menu(self):
        v = self.start_viewer()
        view = harness.windows()["view"]
        v.click(view.client_x + 40, view.client_y + 40, button=3)
        harness.wait_for(lambda: harness.inspect("menu").startswith("menu 0"), message="the context menu")
        # The eleventh item is "Swap Left/Right Images": pick it with the keys.
        harness.xdotool("key", *(["Down"] * 11), "Return")
        v.wait_title(lambda t: "rev=1)" in t, message="the swap picked from the menu")


class Minimised(PictureTest):
    def test_minimised_view_recovers_on_restore(self):
        v = self.start_viewer()
        harness.xdotool("windowminimize", "--sync", v.xid)
        time.sleep(0.5)
        self.assertTrue(v.alive())
        harness.xdotool("windowmap", "--sync", v.xid)
        time.sleep(0.5)
        frame, w = self.show_pair()
        v.key("0")
        v.wait_title(lambda t: "Side-by-side" in t, message="the title after restore")
        time.sleep(0.4)
        self.assert_view_shows(self.compose(frame, 0), harness.windows())


if __name__ == "__main__":
    unittest.main()
