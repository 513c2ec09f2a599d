"""Ctrl+V and Ctrl+C of the real tarven.exe against the display's clipboard,
filled and read with xclip: a pasted address is navigated to (the loopback
server logs it and the status line shows it), short text is ignored, a long
text is cut to the program's address buffer, and the current address is
copied out."""
import subprocess
import time
import unittest

import harness
from harness import ViewerTest


class Clipboard:
    """Owns the clipboard through one xclip process at a time, ended by PID."""

    def __init__(self):
        self.process = None

    def put(self, text):
        self.end()
        self.process = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], env=harness.env(),
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.process.stdin.write(text.encode("latin-1"))
        self.process.stdin.close()
        # xclip owns the selection once it serves it; Wine takes notice of a
        # new owner through an X event of its own, later on a busy machine:
        # wait until a program under Wine reads the new text.
        harness.wait_for(lambda: self.read() == text, message="xclip to own the clipboard")
        harness.wait_for(lambda: harness.inspect("clipboard").rstrip("\r\n") == "clipboard " + text,
                         timeout=20, message="Wine to see the new clipboard")

    @staticmethod
    def read():
        out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=harness.env(), capture_output=True,
                             timeout=10)
        return out.stdout.decode("latin-1").rstrip("\0") if out.returncode == 0 else None

    def end(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
        if self.process is not None:
            self.process.wait(timeout=10)
        self.process = None


class PasteAndCopy(ViewerTest):
    def setUp(self):
        super().setUp()
        self.clipboard = Clipboard()
        self.addCleanup(self.clipboard.end)

    def test_paste_navigates_to_six_characters_or_more_and_copy_gives_the_address(self):
        v = self.start_viewer()
        home = harness.web_url("/eng/tarven/tarven.html")
        v.wait_title(lambda t: t.startswith(home + " (dx=0,"), message="the home page in the status line")
        log_before = len(harness.web_log())

        # Too short: nothing happens. The Left after it shows it was handled.
        self.clipboard.put("abcde")
        v.key("ctrl+v", "Left")
        v.wait_title(lambda t: t == home + " (dx=1,dy=0,Color Anaglyph,zoom=100,rev=0)",
                     message="Left after a short paste")
        time.sleep(0.5)
        self.assertTrue(v.title().startswith(home + " "))
        self.assertEqual(harness.web_log()[log_before:], [])

        # An address: requested from the server and shown in the status line.
        pasted = harness.web_url("/eng/tarven/tarvenhelp.html?pasted=1")
        self.clipboard.put(pasted)
        v.key("ctrl+v")
        harness.wait_for(lambda: "/eng/tarven/tarvenhelp.html?pasted=1" in harness.web_log()[log_before:],
                         message="the pasted address requested")
        v.wait_title(lambda t: t.startswith(pasted + " (dx=1,"), message="the pasted address in the status line")

        # Copy: the clipboard then holds the current address.
        self.clipboard.put("something else")
        v.key("ctrl+c")
        harness.wait_for(lambda: self.clipboard.read() == pasted, message="the address on the clipboard")

        # 10 kB of address: only what the address buffer holds is requested.
        base = harness.web_url("/eng/tarven/tarven.html?long=")
        self.clipboard.put(base + "z" * 10000)
        log_before = len(harness.web_log())
        v.key("ctrl+v")
        cut = (base + "z" * 10000)[:255]
        expected_path = cut[len(harness.web_url("")):]
        harness.wait_for(lambda: expected_path in harness.web_log()[log_before:],
                         message="the cut address requested")
        # The status line holds 255 characters: the cut address fills it.
        v.wait_title(lambda t: t == cut, message="the cut address in the status line")
        self.assertTrue(v.alive())


if __name__ == "__main__":
    unittest.main()
