# limit: 200
"""The keys, the context menu and the running-Internet-Explorer key of the real
tarven.exe, driven with xdotool and read back from the title's status line, the
registry, the open menu and the web server's log."""
import subprocess
import time
import unittest

import harness
from harness import ViewerTest

MODES = ["Side-by-side", "Mirror", "Anaglyph", "Color Anaglyph", "Half Color Anaglyph",
         "Dubois Anaglyph", "Y/B Anaglyph", "Interlaced", "Sharp 3D LCD", "3D DSP TV"]


def status(dx, dy, mode, zoom, rev):
    return "(dx=%d,dy=%d,%s,zoom=%d,rev=%d)" % (dx, dy, MODES[mode], zoom, rev)


# Items of the context menu, top to bottom: the "Stereo" submenu, then these commands.
MENU_ITEMS = ["Stereo", "URL Jump", "Favorite URL", "URL Copy", "URL Paste", "Jump to IE's URL",
              "Go Back", "Go Forward", "Capture frequency", "Set capture area", "Swap", "Real Size",
              "Fit to Window Size", "Disp double width", "Disp double height", "Full screen", "Save picture",
              "Capture another window", "Capture the built-in browser", "Help", "About", "Close"]
SWAP, DOUBLE_WIDTH, DOUBLE_HEIGHT = 10, 13, 14
MENU_FRAME = 3  # pixels of the popup's border at the top and bottom


def open_menu():
    """The open popup menu's screen rectangle, once it is shown."""
    out = harness.wait_for(lambda: (lambda o: o if o.startswith("menu 0") else None)(harness.inspect("menu")),
                           message="the context menu")
    return tuple(map(int, out.split()[2:6]))


def menu_checks(rect, count):
    """Which of the menu's `count` items show a check mark: another process
    cannot read a menu's items under Wine, so the marks are read from the
    screen, as dark pixels left of the item texts, once the menu is drawn."""
    left, top, right, bottom = rect
    inner = bottom - top - 2 * MENU_FRAME
    assert inner % count == 0, "menu of %d items is %d high" % (count, bottom - top)
    height = inner // count

    def drawn():
        # Drawn and settled: two shots alike, with the light menu background
        # right of the last item's text.
        first = harness.screenshot(left, top, right - left, bottom - top)
        time.sleep(0.1)
        second = harness.screenshot(left, top, right - left, bottom - top)
        background = second[bottom - top - MENU_FRAME - height // 2][right - left - MENU_FRAME - 2]
        return second if first == second and min(background) > 180 else None

    pixels = harness.wait_for(drawn, message="the menu drawn")
    checks = []
    for i in range(count):
        rows = pixels[MENU_FRAME + i * height:MENU_FRAME + (i + 1) * height]
        checks.append(any(max(p) < 90 for row in rows for p in row[2:15]))
    return checks


def close_menu():
    harness.xdotool("key", "Escape")
    harness.wait_for(lambda: "menu none" in harness.inspect("menu"), message="the menu to close")


class Keys(ViewerTest):
    def test_each_key_changes_the_status_line(self):
        v = self.start_viewer()
        v.wait_title(lambda t: status(0, 0, 3, 100, 0) in t, message="the first status line")
        # (keys, the status line afterwards, "StereoType" stored afterwards)
        table = [(str(n), status(0, 0, n, 100, 0), str(n)) for n in (1, 2, 4, 5, 6, 7, 8, 9, 0)]
        table += [("KP_%d" % n, status(0, 0, n, 100, 0), str(n)) for n in (9, 8, 7, 6, 5, 4, 3, 2, 1, 0)]
        # Every row ends in a new status line, so that each shows its keys were handled.
        table += [
            ("Left", status(1, 0, 0, 100, 0), "0"),
            ("Left", status(2, 0, 0, 100, 0), "0"),
            ("Right", status(1, 0, 0, 100, 0), "0"),
            ("Up", status(1, -1, 0, 100, 0), "0"),
            ("Down Down", status(1, 1, 0, 100, 0), "0"),
            ("Next", status(1, 1, 0, 90, 0), "0"),           # zoom down: 100 * 100 / 110
            ("Next Next", status(1, 1, 0, 73, 0), "0"),      # 81, then 73
            ("Prior", status(1, 1, 0, 80, 0), "0"),          # zoom up: 73 * 110 / 100
            ("Prior Prior Prior", status(1, 1, 0, 100, 0), "0"),  # 88, 96, then capped at 100
            ("Prior Left", status(2, 1, 0, 100, 0), "0"),    # no capture area: 100 stays
            ("Next", status(2, 1, 0, 90, 0), "0"),
            ("f", status(2, 1, 0, 100, 0), "0"),             # fit without a capture area: 100
            ("Next", status(2, 1, 0, 90, 0), "0"),
            ("j", status(2, 1, 0, 100, 0), "0"),             # real size
            ("Next Next x", status(2, 1, 0, 81, 1), "0"),
            ("x", status(2, 1, 0, 81, 0), "0"),
            ("x", status(2, 1, 0, 81, 1), "0"),
            ("Escape", status(0, 0, 0, 100, 1), "0"),        # reset keeps the swap
            ("3 Right Right Up", status(-2, -1, 3, 100, 1), "3"),
        ]
        for keys, expected, stored in table:
            with self.subTest(keys=keys):
                v.key(*keys.split())
                v.wait_title(lambda t: expected in t, message=expected + " after " + keys)
                self.assertEqual(harness.reg_get("StereoType"), stored)

        # N has no command, and K only switches the keyboard filter: keys aimed
        # at the main window still run their commands.
        before = v.title()
        for keys in ("n", "k", "n"):
            v.key(keys)
            time.sleep(0.5)
            self.assertEqual(v.title(), before, keys)
        v.key("2")
        v.wait_title(lambda t: status(-2, -1, 2, 100, 1) in t, message="a mode with the filter on")
        v.key("k", "Left")
        v.wait_title(lambda t: status(-1, -1, 2, 100, 1) in t, message="an offset with the filter off again")


class ContextMenu(ViewerTest):
    def test_right_click_opens_the_menu_of_the_state_and_runs_the_chosen_item(self):
        v = self.start_viewer()
        v.wait_title(lambda t: status(0, 0, 3, 100, 0) in t, message="the first status line")
        view = harness.windows()["view"]
        centre = [view.client_x + view.client_width // 2, view.client_y + view.client_height // 2]

        def right_click():
            # A new place each time: xdotool's mousemove --sync waits for a move.
            centre[0] += 3
            v.click(centre[0], centre[1], button=3)

        # Opening the menu switches the automatic detection off.
        v.key("e")
        v.wait_title(lambda t: t.startswith("Auto capture area detect("), message="the detection")
        v.key("w")  # double width on (keys still work during detection; this one stops it)
        v.wait_title(lambda t: status(0, 0, 3, 100, 0) in t, message="W stops the detection")
        v.key("e")
        v.wait_title(lambda t: t.startswith("Auto capture area detect("), message="the detection again")
        right_click()
        rect = open_menu()
        v.wait_title(lambda t: status(0, 0, 3, 100, 0) in t, message="the menu to stop the detection")
        checks = menu_checks(rect, len(MENU_ITEMS))
        self.assertEqual([MENU_ITEMS[i] for i, c in enumerate(checks) if c], ["Disp double width"])

        # Swap, chosen with the keyboard: the first Down selects "Stereo".
        harness.xdotool("key", *(["Down"] * (SWAP + 1)), "Return")
        v.wait_title(lambda t: status(0, 0, 3, 100, 1) in t, message="the swap chosen in the menu")
        self.assertIn("menu none", harness.inspect("menu"))

        # The mode submenu checks the current mode; choosing Anaglyph stores it.
        right_click()
        rect = open_menu()
        checks = menu_checks(rect, len(MENU_ITEMS))
        self.assertEqual([MENU_ITEMS[i] for i, c in enumerate(checks) if c], ["Swap", "Disp double width"])
        harness.xdotool("key", "Down", "Right")
        sub = harness.wait_for(lambda: (lambda r: r if r != rect else None)(open_menu()), message="the submenu")
        self.assertEqual(menu_checks(sub, len(MODES)), [m == 3 for m in range(len(MODES))])
        harness.xdotool("key", "Down", "Down", "Return")
        v.wait_title(lambda t: status(0, 0, 2, 100, 1) in t, message="the mode chosen in the submenu")
        self.assertEqual(harness.reg_get("StereoType"), "2")

        # Double width and double height exclude each other.
        for keys, marked in [("y", ["Swap", "Disp double height"]), ("w", ["Swap", "Disp double width"]),
                             ("w", ["Swap"]), ("y", ["Swap", "Disp double height"]), ("y", ["Swap"])]:
            with self.subTest(keys=keys):
                v.key(keys)
                time.sleep(0.2)
                right_click()
                checks = menu_checks(open_menu(), len(MENU_ITEMS))
                close_menu()
                self.assertEqual([MENU_ITEMS[i] for i, c in enumerate(checks) if c], marked)


class RunningInternetExplorer(ViewerTest):
    def test_key_i_does_nothing_when_no_address_is_found(self):
        # Internet Explorer opens first: a window opened later would take the
        # keyboard away from the viewer for good (there is no window manager).
        ie = subprocess.Popen(["wine", "C:\\Program Files\\Internet Explorer\\iexplore.exe", "about:blank"],
                              env=harness.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            harness.wait_for(lambda: harness.xdotool("search", "--onlyvisible", "--pid", ie.pid).stdout.strip(),
                             timeout=20, message="the Internet Explorer window")
            v = self.start_viewer()
            v.key("Left")
            before = v.wait_title(lambda t: status(1, 0, 3, 100, 0) in t, message="the status line")
            log_before = len(harness.web_log())
            # Wine's shell window collection gives no address for the open
            # Internet Explorer: I does nothing. The Left after it shows that
            # I has been handled.
            v.key("i", "Left")
            v.wait_title(lambda t: status(2, 0, 3, 100, 0) in t, message="the key after I with IE open")
            time.sleep(0.5)
            self.assertEqual(v.title(), before.replace("dx=1", "dx=2"))
            self.assertEqual(harness.web_log()[log_before:], [])
        finally:
            ie.kill()
            ie.wait(timeout=10)

        # No Internet Explorer at all: the same.
        v.key("i", "Left")
        v.wait_title(lambda t: status(3, 0, 3, 100, 0) in t, message="the key after I without IE")
        time.sleep(0.5)
        self.assertEqual(v.title(), before.replace("dx=1", "dx=3"))
        self.assertEqual(harness.web_log()[log_before:], [])


if __name__ == "__main__":
    unittest.main()
