"""Auto capture-area detection in the real program: key E outlines the area
found around the frame's centre, key E again adopts it as the capture area."""
import os
import random
import subprocess
import time
import unittest

import harness
from test_view import PictureTest


def page_with_pair(width, height):
    """A flat page holding a stereo pair of textured photographs with a narrow
    gap between them; the left one covers the frame's centre."""
    rng = random.Random(99)
    noise = [(rng.randrange(60, 256), rng.randrange(60, 256), rng.randrange(60, 256)) for _ in range(1024)]
    cx = (width & ~1) // 2
    left_photo = (cx - 176, 40, cx + 14, min(300, height - 30))
    right_photo = (cx + 24, 40, cx + 244, min(300, height - 30))

    def pixel(x, y):
        for (l, t, r, b) in (left_photo, right_photo):
            if l <= x < r and t <= y < b:
                return noise[(x * 7 + y * 131) % 1024]
        return (230, 230, 230)
    return pixel


class Detection(PictureTest):
    def show_page(self):
        w = harness.windows()
        host = w["browser"]
        width, height = host.client_width, host.client_height
        pixel = page_with_pair(width, height)
        shown = os.path.join(self.folder, "page.bmp")
        harness.write_bmp(shown, width, height, pixel)
        frame = os.path.join(self.folder, "frame.bmp")
        harness.write_bmp(frame, width & ~1, height, pixel)
        self.show_picture(shown, host)
        return frame, w

    def show_picture(self, path, host):
        self.popup = subprocess.Popen(["wine", harness.INSPECT_EXE, "show", path, str(host.client_x),
                                       str(host.client_y)], env=harness.env(), stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
        self.assertTrue(self.popup.stdout.readline().startswith("shown"))
        time.sleep(0.5)

    def expected_area(self, frame):
        """What the detection tool finds in the same frame seen twice: the first
        capture stores the reference, the second analyses it around the centre."""
        result = harness.wine(harness.DETECT_EXE, frame, frame)
        self.assertEqual(result.returncode, 0, result.stderr)
        last = result.stdout.strip().splitlines()[-1]
        fields = dict(part.split("=") for part in last.split())
        self.assertEqual(fields["phase"], "1")
        return tuple(int(v) for v in fields["area"].split(","))

    def test_outline_title_and_adoption(self):
        v = self.start_viewer()
        frame, w = self.show_page()
        left, top, right, bottom = self.expected_area(frame)
        self.assertLess(left, right)
        self.assertLess(top, bottom)
        host = w["browser"]
        width, height = host.client_width & ~1, host.client_height

        v.key("e")
        expected_title = "Auto capture area detect(x0=%d, y0=%d, width=%d, height=%d)" % (
            left, top, right - left, bottom - top)
        v.wait_title(lambda t: t == expected_title, message=expected_title)
        time.sleep(0.3)

        # The frame is shown one to one with the area's edges inverted across it.
        _, _, rows = harness.read_bmp(frame)
        view = harness.windows()["view"]
        shot = harness.screenshot(view.client_x, view.client_y, width, height)

        def inverted(x, y):
            return tuple(255 - c for c in rows[y][x])
        for x in (0, 5, left - 3, right + 3, width - 1):
            self.assertEqual(shot[top][x], inverted(x, top), (x, top))
            self.assertEqual(shot[bottom][x], inverted(x, bottom), (x, bottom))
        for y in (0, 7, top + 5, height - 1):
            self.assertEqual(shot[y][left], inverted(left, y), (left, y))
            self.assertEqual(shot[y][right], inverted(right, y), (right, y))
        self.assertEqual(shot[top + 10][left + 10], rows[top + 10][left + 10])

        # E again adopts the area: the capture area is composed (mode 3).
        v.key("e")
        v.wait_title(lambda t: "Color Anaglyph" in t, message="the status line after adoption")
        time.sleep(0.4)
        self.assert_view_shows(self.compose(frame, 3, crop=(left, top, right, bottom)), harness.windows())

    def test_a_blank_browser_area_adopts_nothing(self):
        v = self.start_viewer()
        host = harness.windows()["browser"]
        width, height = host.client_width & ~1, host.client_height
        v.key("e")
        # A blank browser area has no detail: after the analysis the area is empty,
        # and switching off then adopts nothing.
        v.wait_title(lambda t: t.startswith("Auto capture area detect(") and
                     t != "Auto capture area detect(x0=%d, y0=%d, width=%d, height=%d)" % (
                         width, height, -width, -height), message="the analysed area")
        v.key("e")
        v.key("f")  # fit to window: 100 without a capture area
        v.wait_title(lambda t: "zoom=100," in t and "Color Anaglyph" in t, message="no capture area adopted")


if __name__ == "__main__":
    unittest.main()
