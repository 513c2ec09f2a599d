# limit: 200
"""The favorites dialogs of the real tarven.exe: adding the displayed page with
and without its parameters, going to a favorite (which restores the view and
the window), deleting one, starting at the first one; and hostile files."""
import unittest

import harness
from harness import ViewerTest
import test_dialogs as dlg

ADD = "Add displayed page in favorite list"


def main_window():
    """The main window's line of the inspector, read again when a reading missed it."""
    return harness.wait_for(lambda: harness.windows().get("main"), message="the main window")


def path_of(url):
    return url[len(harness.web_url("")):]


class Favorites(ViewerTest):
    def read_file(self, v):
        with open(v.favorites_path, "rb") as f:
            return f.read()

    def open_favorites(self, v, items, selected):
        v.key("a")
        d = dlg.wait_dialog("Favorite")
        self.assertEqual(d[1200].item_texts(), items)
        self.assertEqual(d[1200].selected(), selected)
        return d

    def select(self, d, key, index):
        """Moves the list's selection with an arrow key in its edit field."""
        dlg.click(d, 1200, x_offset=8)
        dlg.key(key)
        return dlg.wait_dialog("Favorite", lambda view: view[1200].selected() == index,
                               message="item %d selected" % index)

    def test_add_go_delete_and_start_at_the_first(self):
        start = harness.web_url("/fav/start.html")
        plain = harness.web_url("/fav/plain.html")
        start_line = ("Start\t%s\t\r\n" % start).encode()
        since = len(harness.web_log())
        v = self.start_viewer(favorites=start_line)
        dlg.wait_request("/fav/start.html", since, "the first favorite at start-up")
        dlg.wait_title(lambda t: t.startswith(start + " ("), message="the first favorite's address")

        # The state to keep: offsets, mode, zoom, swap, double width.
        v.key("Left", "Left", "Left", "Down", "Down", "5", "Next", "x", "w")
        saved_status = "(dx=3,dy=2,Dubois Anaglyph,zoom=90,rev=1)"
        dlg.wait_title(lambda t: t.endswith(saved_status), message="the state to save")
        saved = main_window()
        params = "1,3,2,5,90,1,1,20,%d,%d,%d,%d,0,0,0,0,0,0" % (saved.left, saved.right, saved.top,
                                                                saved.bottom)

        # Add with parameters: the address is the displayed page's; Wine reports
        # no page title, so the name is typed.
        d = self.open_favorites(v, ["Start"], 0)
        dlg.click(d, 1202)
        a = dlg.wait_dialog(ADD)
        self.assertEqual((a[1204].text, a[1205].text, a[1207].text), ("", start, params))
        self.assertTrue(a[1208].checked and a[1207].visible and a[1209].visible)
        dlg.replace_text(a, 1204, "With params")
        dlg.key("Return")
        dlg.wait_closed(ADD)
        d = dlg.wait_dialog("Favorite", lambda view: len(view[1200].items) == 2, message="the new entry")
        self.assertEqual(d[1200].item_texts(), ["Start", "With params"])

        # Add without parameters, to an address typed over the displayed one.
        dlg.click(d, 1202)
        a = dlg.wait_dialog(ADD)
        dlg.click(a, 1208)
        a = dlg.wait_dialog(ADD, lambda view: not view[1208].checked, message="the box cleared")
        self.assertFalse(a[1207].visible or a[1209].visible)
        dlg.replace_text(a, 1204, "Plain")
        dlg.replace_text(a, 1205, plain)
        dlg.key("Return")
        dlg.wait_closed(ADD)
        d = dlg.wait_dialog("Favorite", lambda view: len(view[1200].items) == 3, message="the new entry")
        self.assertEqual(d[1200].item_texts(), ["Start", "With params", "Plain"])
        with_params_line = ("With params\t%s\t%s\r\n" % (start, params)).encode()
        plain_line = ("Plain\t%s\t\r\n" % plain).encode()
        self.assertEqual(self.read_file(v), start_line + with_params_line + plain_line)
        dlg.click(d, 2)
        dlg.wait_closed("Favorite")
        # The edited address is the displayed one until the browser reports the next.
        dlg.wait_title(lambda t: t.startswith(plain + " ("), message="the edited address")

        # Change everything, then GO restores it.
        v.key("Escape", "1", "x", "w")
        harness.inspect("resize", "700", "500")
        dlg.wait_title(lambda t: t.endswith("(dx=0,dy=0,Mirror,zoom=100,rev=0)"), message="the changed state")
        self.assertNotEqual(main_window().right, saved.right)
        d = self.open_favorites(v, ["Start", "With params", "Plain"], 0)
        d = self.select(d, "Down", 1)
        since = len(harness.web_log())
        dlg.click(d, 1)
        dlg.wait_closed("Favorite")
        dlg.wait_title(lambda t: t == start + " " + saved_status, message="the restored state")
        w = main_window()
        self.assertEqual((w.left, w.top, w.right, w.bottom), (saved.left, saved.top, saved.right, saved.bottom))
        dlg.wait_request("/fav/start.html", since, "the favorite's address")

        # Delete asks first; the entry that followed is selected afterwards.
        d = self.open_favorites(v, ["Start", "With params", "Plain"], 1)
        d = self.select(d, "Up", 0)
        dlg.click(d, 1203)
        c = dlg.wait_dialog("Caution")
        self.assertIn("Delete from  favorite list, Are you sure?", c.statics)
        dlg.key("Escape")
        dlg.wait_closed("Caution")
        self.assertEqual(self.read_file(v), start_line + with_params_line + plain_line)
        dlg.click(d, 1203)
        dlg.wait_dialog("Caution")
        dlg.key("Return")
        dlg.wait_closed("Caution")
        d = dlg.wait_dialog("Favorite", lambda view: len(view[1200].items) == 2, message="the entry gone")
        self.assertEqual(d[1200].item_texts(), ["With params", "Plain"])
        self.assertEqual(d[1200].selected(), 0)
        self.assertEqual(self.read_file(v), with_params_line + plain_line)
        dlg.click(d, 2)
        dlg.wait_closed("Favorite")

        # The next run starts at the first favorite, without its parameters.
        saved_file = self.read_file(v)
        v.request_close()
        self.assertEqual(v.wait_exit(), 0)
        since = len(harness.web_log())
        v2 = self.start_viewer(favorites=saved_file)
        dlg.wait_request("/fav/start.html", since, "the first favorite at the next start")
        # The mode chosen last was stored; the rest is as at any start.
        dlg.wait_title(lambda t: t == start + " (dx=0,dy=0,Mirror,zoom=100,rev=0)",
                      message="the first favorite's address")
        self.assertNotIn("/eng/tarven/tarven.html", harness.web_log()[since:])

    def test_hostile_file_at_start_and_through_go(self):
        # Start-up takes the first entry's address cut to 255 characters.
        long_url = harness.web_url("/" + "x" * 400)
        # (Names stay ASCII: the inspector's output is read as UTF-8.)
        junk = (bytes(range(1, 128)) + b"\r\n" + b"\t" * 700 + b"\r\n" + b"\x1a\x00\r\r\n" +
                b"N\thttp://a/\t" + bytes(range(128, 256)) + b"\r\n")
        since = len(harness.web_log())
        v = self.start_viewer(favorites=b"Long\t" + long_url.encode() + b"\t1,5,5\r\n" + junk)
        cut_path = path_of(long_url[:255])
        dlg.wait_request(cut_path, since, "the cut address")
        self.assertNotIn(path_of(long_url), harness.web_log()[since:])
        # The status line is cut to the title's buffer.
        full_status = long_url[:255] + " (dx=0,dy=0,Color Anaglyph,zoom=100,rev=0)"
        title = dlg.wait_title(lambda t: t.startswith(long_url[:200]), message="the cut address")
        self.assertTrue(full_status.startswith(title) and len(title) >= 250, title)

        # GO on entry 0 of a file rewritten each time; the window-moving one last,
        # as it may put the window off the screen.
        url = harness.web_url("/fav/hostile.html")
        # Each with the mode and swap it leaves (an unknown mode keeps the one before).
        cases = [
            ("1,99999999999999999999,-99999999999999999999,12,2000000,2,2,5000,100,50,100,50,1,10,5,10,5,3",
             "Color Anaglyph", 1),
            ("1,,,,,,,,,,,,,,,,,,,,,,,", "Color Anaglyph", 1),
            ("1,a,-,+,0x10, 9z,\x01,\x7f,\xfe,\xff", "Side-by-side", 0),
            ("1,0,0,80,-5,1,1,-20,0,0,0,0,1,-2147483648,2147483647,-2147483648,2147483647,1", "", 1),
            ("1,2147483647,-2147483648,99,0,7,-1,0,-2147483648,2147483647,-2147483648,2147483647,3,5,1,9,2,-8",
             "", 1),
        ]
        for params, mode, rev in cases:
            with self.subTest(params=params):
                with open(v.favorites_path, "wb") as f:
                    f.write(b"H\t" + url.encode() + b"\t" + params.encode("latin-1") + b"\r\n" + junk)
                v.key("a")
                d = dlg.wait_dialog("Favorite")
                self.assertEqual(d[1200].item_texts()[0], "H")
                since = len(harness.web_log())
                dlg.click(d, 1)
                dlg.wait_closed("Favorite")
                dlg.wait_request("/fav/hostile.html", since)
                w = main_window()
                self.assertGreater(w.right - w.left, 0)
                self.assertGreater(w.bottom - w.top, 0)
                # Offsets past the picture compose nothing, and the status line
                # waits for a picture: reset them, then read what was restored.
                v.key("Escape")
                expected = url + " (dx=0,dy=0,%s,zoom=100,rev=%d)" % (mode, rev)
                dlg.wait_title(lambda t: t == expected, message=expected)
                self.assertTrue(v.alive())


if __name__ == "__main__":
    unittest.main()
