"""Save picture (Ctrl+S), end to end: a known pair over the browser area, the
real Save As dialog typed into, the file written through WIC compared with what
tarven-compose makes of the same frame; a folder that cannot be written gives
the message box and leaves no file."""
import os
import subprocess
import time
import unittest

import harness
from test_view import PictureTest

CAPTION = "Save picture"


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of a PNG, read with ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          timeout=30, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=30,
                         check=True).stdout
    rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


class SavePicture(PictureTest):
    def open_dialog(self, v):
        # With the focus elsewhere (the test picture's window) Wine may see the S
        # without its Ctrl: give the main window the focus first (it is not raised).
        v.focus()
        v.key("ctrl+s")
        return harness.wait_for(
            lambda: harness.xdotool("search", "--onlyvisible", "--name", "^%s$" % CAPTION).stdout.split(),
            message="the Save As dialog")[0]

    def type_name(self, dialog, path):
        """The name box has the focus: its text is selected and typed over."""
        harness.xdotool("windowfocus", "--sync", dialog)
        harness.xdotool("key", "End", "shift+Home")
        harness.xdotool("type", "--delay", 15, wine_path(path))
        harness.xdotool("key", "Return")

    def dialog_texts(self):
        return harness.inspect("dialog", CAPTION)

    def wait_box(self, text):
        """The listing of the program's dialogs once one of them shows `text`."""
        return harness.wait_for(lambda: (lambda t: t if text in t else None)(self.dialog_texts()),
                                message="a box saying %r" % text)

    def close_box(self, listing):
        self.assertTrue(harness.click_dialog_button(listing, "OK"), listing)
        harness.wait_for(lambda: not harness.xdotool("search", "--onlyvisible", "--name",
                                                     "^%s$" % CAPTION).stdout.split(),
                         message="the box to close")

    # One program start for the three cases, in turn: they share the pair on show.
    def test_saved_png_then_an_unwritable_folder_then_no_picture(self):
        v = self.start_viewer()
        frame, w = self.show_pair()
        with self.subTest("the saved PNG equals tarven-compose's result"):
            self.save_png(v, frame, w)
        with self.subTest("a folder that cannot be written"):
            self.save_into_locked_folder(v)
        with self.subTest("no picture on show"):
            self.no_picture(v, w)
        self.assertTrue(v.alive())

    def save_png(self, v, frame, w):
        v.key("5")
        v.wait_title(lambda t: ",Dubois Anaglyph," in t, message="mode 5")
        time.sleep(0.4)
        expected = self.compose(frame, 5)
        self.assert_view_shows(expected, w)
        dialog = self.open_dialog(v)
        # The suggestion: no page title under Wine, so the address (the home page,
        # without the characters file names refuse) and the mode.
        port = harness.env()["TARVEN_WEB_PORT"]
        suggestion = "127.0.0.1%sengtarventarven.html - Dubois Anaglyph" % port
        harness.wait_for(lambda: suggestion in self.dialog_texts(), message="the suggested name")
        saved = os.path.join(self.folder, "saved.png")
        self.type_name(dialog, saved)
        harness.wait_for(lambda: os.path.exists(saved) and not os.path.exists(saved + ".part"),
                         message="the saved file")
        width, height, rows = png_pixels(saved)
        self.assertEqual((width, height), expected[:2])
        mismatches = sum(1 for y in range(height) for x in range(width) if rows[y][x] != expected[2][y][x])
        self.assertEqual(mismatches, 0, "%d pixels differ from tarven-compose's" % mismatches)

    def save_into_locked_folder(self, v):
        locked = os.path.join(self.folder, "locked")
        os.makedirs(locked)
        if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is not available here to make a folder that cannot be written")
        try:
            dialog = self.open_dialog(v)
            target = os.path.join(locked, "saved.png")
            self.type_name(dialog, target)
            listing = self.wait_box("Cannot save the picture to %s:" % wine_path(target))
            self.assertRegex(listing, r"to .*:\n?.+", "the box gives a reason")
            self.close_box(listing)
            self.assertEqual(os.listdir(locked), [])
        finally:
            subprocess.run(["chattr", "-i", locked], capture_output=True)

    def no_picture(self, v, w):
        # An offset wider than half the frame leaves no column of either image.
        view = w["view"]
        cy = view.client_y + view.client_height // 2
        v.drag(view.client_x + 5, cy, view.client_x + view.client_width - 5, cy)
        v.wait_title(lambda t: "(dx=%d," % (view.client_width - 10) in t, message="the dragged offset")
        time.sleep(0.3)
        self.open_dialog(v)
        listing = self.wait_box("There is no picture on show to save.")
        # Neither the Save As dialog's file name box (1152) nor its type list (1148).
        self.assertNotIn("control 1152", listing)
        self.assertNotIn("control 1148", listing)
        # Closed before the program ends: a box still open when the program is
        # ended leaves Wine with no foreground window, and the next program's
        # keys go nowhere.
        self.close_box(listing)


if __name__ == "__main__":
    unittest.main()
