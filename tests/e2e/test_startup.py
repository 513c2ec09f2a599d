# limit: 200
"""Start-up, settings, layout, the keyboard filter and the two-step close of
the real tarven.exe."""
import os
import time
import unittest

import harness
from harness import ViewerTest


class FirstRun(ViewerTest):
    def test_defaults_title_and_home_page(self):
        before = len(harness.web_log())
        v = self.start_viewer()
        title = v.wait_title(lambda t: "Color Anaglyph" in t, message="the status line")
        self.assertIn("(dx=0,dy=0,Color Anaglyph,zoom=100,rev=0)", title)
        harness.wait_for(lambda: "/eng/tarven/tarven.html" in harness.web_log()[before:],
                         message="the home page request")
        self.assertIn(harness.web_url("/eng/tarven/tarven.html"), title)
        # Nothing is stored by merely starting.
        self.assertIsNone(harness.reg_get("StereoType"))
        self.assertIsNone(harness.reg_get("Capfrq"))
        self.assertEqual(harness.windows()["main"].title, title)

    def test_stored_settings_are_read_and_clamped(self):
        cases = [("0", "abc", "1", "Side-by-side"), ("-5", "7", "1", "Interlaced"),
                 ("abc", "80", "1", ",,"), ("75", "9", "60", "3D DSP TV")]
        for capfrq, stereo, shown_fps, mode_text in cases:
            with self.subTest(capfrq=capfrq, stereo=stereo):
                harness.reg_set("Capfrq", capfrq)
                harness.reg_set("StereoType", stereo)
                v = self.start_viewer()
                title = v.wait_title(lambda t: "(dx=" in t, message="the status line")
                self.assertIn(mode_text, title)
                # The capture-frequency dialog shows what was loaded.
                v.key("b")
                out = harness.wait_for(lambda: (lambda o: o if "control 1201" in o else None)(
                    harness.inspect("dialog", "Capture frequency")), message="the STBASE dialog")
                line = [l for l in out.splitlines() if l.startswith("control 1201")][0]
                self.assertTrue(line.rstrip("\r").endswith("text=" + shown_fps), line)
                harness.xdotool("key", "Escape")
                harness.wait_for(lambda: "dialog none" in harness.inspect("dialog", "Capture frequency"),
                                 message="the dialog to close")
                v.request_close()
                self.assertEqual(v.wait_exit(), 0)
                # Loading never writes the corrected values back.
                self.assertEqual(harness.reg_get("Capfrq"), capfrq)


EMULATION_KEY = ("HKCU\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                 "FEATURE_BROWSER_EMULATION")


def emulation_value(name):
    """(type, data) of the document-mode value named `name`, or None."""
    out = harness.wine("reg", "query", EMULATION_KEY, "/v", name).stdout
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == name and parts[1].startswith("REG_"):
            return parts[1], parts[2]
    return None


class ModernDocumentMode(ViewerTest):
    NAMES = ("tarven.exe", "stereo-viewer.exe")

    def setUp(self):
        super().setUp()
        for name in self.NAMES:
            harness.wine("reg", "delete", EMULATION_KEY, "/v", name, "/f")

    def tearDown(self):
        super().tearDown()
        for name in self.NAMES:
            harness.wine("reg", "delete", EMULATION_KEY, "/v", name, "/f")

    def test_value_under_the_running_file_name_and_a_users_own_left_alone(self):
        v = self.start_viewer()
        v.wait_title(lambda t: "(dx=" in t, message="the status line")
        self.assertEqual(emulation_value("tarven.exe"), ("REG_DWORD", "0x2af9"))  # 11001
        v.request_close()
        self.assertEqual(v.wait_exit(), 0)
        # A renamed program writes under its own name and leaves the other alone;
        # a value the user set is kept as it is.
        harness.wine("reg", "add", EMULATION_KEY, "/v", "tarven.exe", "/t", "REG_DWORD", "/d", "10000", "/f",
                     check=True)
        renamed = harness.Viewer()
        self.viewers.append(renamed)
        os.rename(renamed.exe, os.path.join(renamed.folder, "stereo-viewer.exe"))
        renamed.exe = os.path.join(renamed.folder, "stereo-viewer.exe")
        renamed.start()
        renamed.wait_title(lambda t: "(dx=" in t, message="the renamed program's status line")
        self.assertEqual(emulation_value("stereo-viewer.exe"), ("REG_DWORD", "0x2af9"))
        self.assertEqual(emulation_value("tarven.exe"), ("REG_DWORD", "0x2710"))  # 10000
        renamed.request_close()
        self.assertEqual(renamed.wait_exit(), 0)
        v = self.start_viewer()
        v.wait_title(lambda t: "(dx=" in t, message="the status line")
        self.assertEqual(emulation_value("tarven.exe"), ("REG_DWORD", "0x2710"))


class VersionResource(unittest.TestCase):
    def test_the_files_properties_name_the_program(self):
        harness.env()
        out = harness.inspect("version", harness.TARVEN_EXE)
        fields = dict(line.rstrip("\r").split("=", 1) for line in out.splitlines() if "=" in line)
        self.assertEqual(fields.get("ProductName"), "Duovue Tarven")
        self.assertEqual(fields.get("FileDescription"), "Duovue Tarven stereo viewer for web pages")
        self.assertEqual(fields.get("FileVersion"), "0.15")
        self.assertEqual(fields.get("ProductVersion"), "0.15")
        self.assertEqual(fields.get("fixed"), "0.15.0.0")


class HostileStart(ViewerTest):
    def test_absurd_settings_and_a_program_folder_too_deep_for_favorites(self):
        harness.reg_set("StereoType", "99999999999999999999")
        harness.reg_set("Capfrq", "-99999999999999999999")
        harness.reg_set("URL0", "x" * 5000)
        harness.wine("reg", "add", harness.SETTINGS_KEY, "/v", "URL1", "/t", "REG_DWORD", "/d", "7", "/f")
        # A favorites file the program must not find: its folder path is longer
        # than the 260 bytes a path may have.
        deep = "/".join(["d" * 60] * 5)
        before = len(harness.web_log())
        v = self.start_viewer(favorites=b"x\thttp://127.0.0.1:1/never.html\t\r\n", subfolder=deep)
        self.assertGreater(len(v.exe), 300)
        title = v.wait_title(lambda t: "(dx=" in t, message="the status line")
        self.assertIn(",,zoom=100,", title)  # mode 2147483647 has no name
        harness.wait_for(lambda: "/eng/tarven/tarven.html" in harness.web_log()[before:],
                         message="the home page request")
        v.request_close()
        self.assertEqual(v.wait_exit(), 0)


class Layout(ViewerTest):
    def test_children_fill_the_two_halves(self):
        self.start_viewer()
        harness.inspect("resize", "801", "601")

        def laid_out():
            w = harness.windows()
            return w if w["main"].client_width == 801 and w["main"].client_height == 601 else None
        w = harness.wait_for(laid_out, message="the new client size")
        m, view, host = w["main"], w["view"], w["browser"]
        self.assertEqual((view.client_x - m.client_x, view.client_y - m.client_y), (0, 0))
        self.assertEqual((view.client_width, view.client_height), (801, 300))
        self.assertEqual((host.client_x - m.client_x, host.client_y - m.client_y), (0, 300))
        self.assertEqual((host.client_width, host.client_height), (801, 300))


class Close(ViewerTest):
    def test_one_request_asks_for_the_close_page_then_exits(self):
        v = self.start_viewer()
        before = len(harness.web_log())
        v.request_close()
        self.assertEqual(v.wait_exit(timeout=10), 0)
        harness.wait_for(lambda: "/tarven/close.html" in harness.web_log()[before:],
                         message="the close page request")
        self.assertFalse(v.alive())

    def test_two_requests_exit_at_once(self):
        v = self.start_viewer()
        harness.xdotool("key", "--window", v.xid, "alt+F4", "alt+F4")
        self.assertEqual(v.wait_exit(timeout=10), 0)


class KeyboardFilter(ViewerTest):
    def test_browser_keys_bypass_the_table_only_when_on(self):
        v = self.start_viewer()
        host = harness.windows()["browser"]
        # Focus inside the browser area: accelerators work while the filter is off.
        v.click(host.client_x + 50, host.client_y + 50)
        time.sleep(0.3)
        v.key("1")
        v.wait_title(lambda t: ",Mirror," in t, message="mode 1 with the filter off")
        # With the filter on, keys aimed at the main window or the view still run commands.
        v.key("k")
        v.key("2")
        v.wait_title(lambda t: ",Anaglyph," in t, message="mode 2 with the filter on")

    def test_keys_aimed_at_the_page_reach_the_page(self):
        v = self.start_viewer()
        host = harness.windows()["browser"]
        v.key("k")
        v.click(host.client_x + 50, host.client_y + 50)
        time.sleep(0.3)
        v.key("2")
        time.sleep(0.3)
        focus = harness.windows().get("focus", "")
        if focus in ("Duovue", "TARVENVIEW"):
            self.skipTest("without Gecko the browser control's windows never take the keyboard "
                          "focus here; the in-process test covers keys aimed at them")
        self.assertNotIn(",Anaglyph,", v.title(), "the key reached the table although aimed at " + focus)


if __name__ == "__main__":
    unittest.main()
