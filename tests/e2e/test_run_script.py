# limit: 120
"""The first run a newcomer makes: `sh scripts/run.sh --demo` starts the viewer
with its pages' server on the run script's own port and a stereo pair shown
over the browser area; the upper half shows it composed, and the server ends
with the program."""
import os
import socket
import subprocess
import time
import urllib.request

import harness
from scenes import scene_pixel
from test_view import PictureTest

SOURCE_DIR = os.environ.get("TARVEN_SOURCE_DIR", "")
RUN_PORT = 47680


def page(path):
    with urllib.request.urlopen("http://127.0.0.1:%d%s" % (RUN_PORT, path), timeout=5) as reply:
        return reply.status, reply.read()


def port_open():
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", RUN_PORT)) == 0


class RunScript(PictureTest):
    def test_demo_shows_the_pair_composed_and_ends_its_server(self):
        self.assertFalse(port_open(), "another program already listens on the run port")
        log = open(os.path.join(self.folder, "run.log"), "w")
        run = subprocess.Popen(["sh", os.path.join(SOURCE_DIR, "scripts", "run.sh"), "--demo"],
                               cwd=SOURCE_DIR, env=harness.env(), stdin=subprocess.DEVNULL,
                               stdout=log, stderr=subprocess.STDOUT)
        try:
            harness.wait_for(lambda: "main" in harness.windows(), timeout=60, message="the viewer")
            status, body = page("/eng/tarven/tarven.html")
            self.assertEqual(status, 200)
            self.assertIn(b"<html", body.lower())
            shot = os.path.join(harness.BUILD_DIR, "tarven-demo.png")
            errors = []

            def shows_pair():
                w = harness.windows()
                host = w["browser"]
                frame = os.path.join(self.folder, "frame.bmp")
                harness.write_bmp(frame, host.client_width & ~1, host.client_height,
                                  scene_pixel(host.client_width & ~1, host.client_height))
                try:
                    self.assert_view_shows(self.compose(frame, 3), w)
                    return True
                except AssertionError as e:
                    errors[:] = [str(e)[:300]]
                    return False
            try:
                harness.wait_for(shows_pair, timeout=30, interval=0.5, message="the composed demo pair")
            except AssertionError:
                self.fail("the view never showed the demo pair composed: %s" % errors)
            finally:
                # The screen as the test saw it last: the demo at work, or what went wrong.
                harness.save_screenshot_png(shot)

            title = harness.windows()["main"].title
            xid = next(x for x in harness.xdotool("search", "--onlyvisible", "--name", ".").stdout.split()
                       if harness.xdotool("getwindowname", x).stdout.rstrip("\n") == title)
            harness.xdotool("key", "--window", xid, "alt+F4")
            self.assertEqual(run.wait(timeout=30), 0)
            self.assertFalse(port_open(), "the pages' server outlived the viewer")
            self.assertNotIn("main", harness.windows())
        finally:
            if run.poll() is None:
                run.terminate()
                run.wait(timeout=20)
            log.close()
