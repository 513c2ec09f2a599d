"""Interleaved pictures aligned to the screen: a passive 3D display gives
each eye its own rows, columns or checkerboard cells, so moving the window by
one pixel must not hand every line to the other eye. The view's picture is
found on the screen by trying the centred position and the positions one
pixel right and down of it; it must be exactly tarven-compose's result at one
of them, with the first image's first line on an even screen row or column
(Wine's virtual display is one monitor at 0, 0). On that one monitor, full
screen (F11) can only say that it needs a second display."""
import time
import unittest

import harness
from test_view import PictureTest, centred, view_mismatches

# mode: (key, its name in the title)
MODES = {7: ("7", "Interlaced"), 9: ("9", "3D DSP TV"), 0: ("0", "Side-by-side")}


class AlignedInterleaving(PictureTest):
    def move_main(self, x, y):
        harness.inspect("move", str(x), str(y))
        return harness.wait_for(lambda: (lambda w: w if w.get("main") and (w["main"].left, w["main"].top) == (x, y)
                                         else None)(harness.windows()), message="the window at %d,%d" % (x, y))

    def find_picture(self, expected, w):
        """The offsets (0 or 1 right, 0 or 1 down) from the centred position at
        which the view shows exactly the expected picture on black."""
        width, height, _ = expected
        view, host = w["view"], w["browser"]
        x0, y0 = centred(host.client_width, host.client_height, width, height)
        shot = harness.screenshot(view.client_x, view.client_y, view.client_width, view.client_height)
        return [(dx, dy) for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1))
                if not view_mismatches(shot, expected, x0 + dx, y0 + dy)], (x0, y0)

    def test_one_pixel_moves_keep_the_parity_then_f11_on_one_monitor(self):
        v = self.start_viewer()
        start = harness.windows()["main"]
        # Even corner first, so that the moves go right and then down by one.
        x, y = start.left & ~1, start.top & ~1
        found = {}
        composed = {}
        for move, (mx, my) in (("start", (0, 0)), ("right", (1, 0)), ("down", (1, 1))):
            self.move_main(x + mx, y + my)
            self.hide_pair()
            frame, w = self.show_pair()  # the pair follows the browser area
            view = w["view"]
            if move == "start":
                origin = (view.client_x - mx, view.client_y - my)
            self.assertEqual((view.client_x, view.client_y), (origin[0] + mx, origin[1] + my),
                             "the view moved with the window")
            for mode, (key, name) in MODES.items():
                with self.subTest(move=move, mode=mode):
                    v.key(key)
                    v.wait_title(lambda t, n=name: ",%s," % n in t, message="mode %d" % mode)
                    time.sleep(0.4)  # a few ticks: the erase and the new frame
                    # The pair and the browser area's size are the same at every position.
                    if mode not in composed:
                        composed[mode] = self.compose(frame, mode)
                    expected = composed[mode]
                    offsets, (x0, y0) = self.find_picture(expected, w)
                    self.assertEqual(len(offsets), 1, "the picture at exactly one place, found %r" % offsets)
                    dx, dy = offsets[0]
                    found[move, mode] = offsets[0]
                    left = view.client_x + x0 + dx
                    bottom = view.client_y + y0 + dy + expected[1] - 1
                    if mode == 7:
                        self.assertEqual((dx, bottom % 2), (0, 0), "the first image's rows on even screen rows")
                    elif mode == 9:
                        self.assertEqual((dy, (left + bottom) % 2), (0, 0),
                                         "the first image's cells on even screen cells")
                    else:
                        self.assertEqual((dx, dy), (0, 0), "side by side stays centred")
        # Each move by one pixel along the axis that matters moved the picture
        # back by one within the view.
        self.assertNotEqual(found["right", 7], found["down", 7])
        self.assertNotEqual(found["start", 9], found["right", 9])
        self.assertNotEqual(found["right", 9], found["down", 9])
        with self.subTest("F11 on the one monitor"):
            self.full_screen_needs_a_second_display(v)

    def full_screen_needs_a_second_display(self, v):
        """The page must stay visible to be captured: with Wine's one monitor F11
        only says so, and the window, its view and the title stay as they were."""
        before = harness.windows()
        title = v.title()
        v.focus()
        v.key("F11")
        listing = harness.wait_for(
            lambda: (lambda t: t if "Full screen needs a second display" in t else None)(
                harness.inspect("dialog", "Full screen")),
            message="the one-monitor message")
        self.assertIn("the page must stay visible on this one to be captured.", listing)
        self.assertTrue(harness.click_dialog_button(listing, "OK"), listing)
        harness.wait_for(lambda: harness.inspect("dialog", "Full screen").startswith("dialog none"),
                         message="the message to close")
        after = harness.windows()
        for name in ("main", "view", "browser"):
            self.assertEqual((after[name].left, after[name].top, after[name].right, after[name].bottom),
                             (before[name].left, before[name].top, before[name].right, before[name].bottom),
                             name)
        self.assertEqual(v.title(), title)


if __name__ == "__main__":
    unittest.main()
