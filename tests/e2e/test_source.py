"""Another window as the source of the pair: the real tarven.exe and a
captioned window of the test's own (the inspector's) showing a known stereo
pair beside the viewer, not over its browser area. Key G and a click on that
window make the view show its pair, pixel for pixel as tarven-compose makes
it; the view follows the window when it moves, goes black while it is
minimised, and returns to the browser area on G and when it closes. Escape,
and a click on the viewer itself, end a pick without a new source. One start
of the program for all of it."""
import os
import subprocess
import time
import unittest

import harness
from test_dialogs import reg_values
from test_view import PictureTest, pair_pixel, scene_pixel

TITLE = "Stereo pair to view"
WIDTH, HEIGHT = 280, 200


class SourceTest(PictureTest):
    def setUp(self):
        super().setUp()
        self.other = None
        self.composed = {}
        self.clicks = 0

    def tearDown(self):
        if self.other is not None:
            if self.other.poll() is None:
                self.other.kill()
                self.other.wait(timeout=10)
            self.other.stdout.close()
        super().tearDown()

    def show_other(self, x, y):
        """The pair in a captioned window whose client area starts at (x, y);
        returns the frame as the capture must read it."""
        frame = os.path.join(self.folder, "other.bmp")
        harness.write_bmp(frame, WIDTH, HEIGHT, pair_pixel(WIDTH))
        self.other = subprocess.Popen(["wine", harness.INSPECT_EXE, "window", frame, str(x), str(y), TITLE],
                                      env=harness.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
        line = self.other.stdout.readline()
        self.assertTrue(line.startswith("shown"), "the other window did not show: %r" % line)
        harness.wait_for(lambda: self.other_state()["origin"] == (x, y), message="the other window in place")
        time.sleep(0.3)
        return frame

    def other_state(self):
        """The other window as the inspector sees it: client origin, size, minimised."""
        out = harness.inspect("state", TITLE)
        state = {"origin": None, "iconic": None}
        for line in out.splitlines():
            fields = line.rstrip("\r").split(" ", 11)
            if fields[0] == "window" and len(fields) > 9:
                state["origin"] = (int(fields[6]), int(fields[7]))
                state["size"] = (int(fields[8]), int(fields[9]))
            elif fields[0] == "iconic":
                state["iconic"] = fields[1] == "1"
        return state

    def activate(self, v):
        """A click in the view (a drag of no length: no change), as a user
        would click the viewer to type to it again after using another window."""
        view = harness.windows()["view"]
        # Each time elsewhere: two clicks on one spot in quick succession would
        # be a double click, which resets the offsets.
        self.clicks += 1
        v.click(view.client_x + 5 + 20 * self.clicks, view.client_y + 5)
        time.sleep(0.2)

    def pick_at(self, v, x, y):
        v.key("g")
        time.sleep(0.3)
        harness.move_pointer(x, y)
        harness.xdotool("click", 1)

    def compose(self, frame, mode, dx=0):
        """tarven-compose's picture, made once per frame and state."""
        key = (frame, mode, dx)
        if key not in self.composed:
            self.composed[key] = super().compose(frame, mode, dx)
        return self.composed[key]

    def view_pixels(self):
        view = harness.windows()["view"]
        return harness.screenshot(view.client_x, view.client_y, view.client_width, view.client_height)


class AnotherWindow(SourceTest):
    def test_pick_compose_follow_minimise_return_and_close(self):
        v = self.start_viewer()
        # The browser area shows a pair of its own, so that the two sources differ.
        browser_frame, w = self.show_pair(scene=True)
        view = w["view"]
        x, y = w["main"].right + 10, 300
        frame = self.show_other(x, y)
        url_title = v.wait_title(lambda t: t.startswith("http") and "(dx=0,dy=0," in t,
                                 message="the browser's title")
        address = url_title.split(" (")[0]

        # Escape during the pick: nothing picked, and no reset of the view either;
        # a click on the other window afterwards picks nothing.
        v.key("Left")
        v.wait_title(lambda t: "(dx=1," in t, message="an offset")
        v.key("g")
        time.sleep(0.3)
        harness.xdotool("key", "Escape")
        time.sleep(0.3)
        self.assertIn("(dx=1,", v.title())
        harness.move_pointer(x + 40, y + 40)
        harness.xdotool("click", 1)
        time.sleep(0.5)
        self.assertTrue(v.title().startswith(address + " (dx=1,"), v.title())
        self.activate(v)

        # The viewer itself is refused, and the click reaches the view neither
        # as a drag nor as a double click's reset.
        self.pick_at(v, view.client_x + 60, view.client_y + 60)
        time.sleep(0.5)
        self.assertTrue(v.title().startswith(address + " (dx=1,"), v.title())

        # The other window: its pair composed, in two modes and with another offset.
        self.pick_at(v, x + 40, y + 40)
        v.wait_title(lambda t: t.startswith(TITLE + " (dx=1,dy=0,Color Anaglyph,"), message="the picked title")
        self.raise_pair()
        time.sleep(0.3)
        self.assert_view_shows(self.compose(frame, 3, 1), w)
        self.activate(v)
        for keys, mode, dx in ((["0"], 0, 1), (["Left", "Left"], 0, 3)):
            v.key(*keys)
            v.wait_title(lambda t, d=dx: t.startswith(TITLE + " (dx=%d,dy=0,Side-by-side" % d), message="the state")
            time.sleep(0.4)
            self.assert_view_shows(self.compose(frame, mode, dx), w)

        # The view follows the window.
        harness.inspect("move", TITLE, str(x), "620")
        harness.wait_for(lambda: self.other_state()["origin"] == (x, 620), message="the window moved")
        time.sleep(0.4)
        self.assert_view_shows(self.compose(frame, 0, 3), w)

        # Minimised: a black view, and the title says so; restored: the pair again.
        harness.inspect("minimize", TITLE)
        harness.wait_for(lambda: self.other_state()["iconic"], message="the window minimised")
        v.wait_title(lambda t: t.startswith(TITLE + " (minimized) (dx=3,"), message="the minimised title")
        time.sleep(0.4)
        lit = sum(1 for row in self.view_pixels() for p in row if p != (0, 0, 0))
        self.assertEqual(lit, 0, "the view is not black while the source is minimised")
        harness.inspect("restore", TITLE)
        v.wait_title(lambda t: t.startswith(TITLE + " (dx=3,"), message="the restored title")
        time.sleep(0.4)
        self.assert_view_shows(self.compose(frame, 0, 3), w)

        # G again: the browser, with the state kept.
        self.activate(v)
        v.key("g")
        v.wait_title(lambda t: t.startswith(address + " (dx=3,dy=0,Side-by-side"), message="the browser after G")

        # Picked once more and closed: back to the browser area.
        self.activate(v)
        self.pick_at(v, x + 40, 660)
        v.wait_title(lambda t: t.startswith(TITLE + " (dx=3,"), message="picked again")
        harness.inspect("close", TITLE)
        self.other.wait(timeout=10)
        v.wait_title(lambda t: t.startswith(address + " (dx=3,dy=0,Side-by-side"), message="the browser after closing")
        self.raise_pair()
        time.sleep(0.4)
        self.assert_view_shows(self.compose(browser_frame, 0, 3), w)
        # The source is stored nowhere.
        self.assertEqual(set(reg_values()), {"StereoType"})
        self.assertTrue(v.alive())


if __name__ == "__main__":
    unittest.main()
