#!/usr/bin/env python3
"""Starts tarven.exe under Wine for a person to use, with the web server of its
home, help and close pages on the loopback port the program was built for, and
ends that server when the program exits.

With --demo it also shows a stereo pair of a small scene over the browser area
(Wine here renders no page), so that the upper half shows it composed, live:
the keys change the mode, the shift and the zoom as they would on a page."""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import write_bmp  # noqa: E402
from scenes import scene_pixel  # noqa: E402


def start_server(root, port, log):
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "tests", "e2e", "web_server.py"),
                               "--port", str(port), "--root", root, "--log", log],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    line = server.stdout.readline()
    if "listening" not in line:
        server.wait(timeout=10)
        sys.exit("run: the web server could not listen on 127.0.0.1:%d (is it in use?)\n%s"
                 % (port, line + server.stdout.read()))
    server.stdout.close()
    return server


def browser_area(inspect, timeout=30.0):
    """The browser host window's client area on the screen, from the inspector,
    once two readings half a second apart agree (the window has settled)."""
    end = time.time() + timeout
    last = None
    while time.time() < end:
        out = subprocess.run(["wine", inspect, "windows"], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=30).stdout
        area = None
        for line in out.splitlines():
            fields = line.split(" ")
            if fields[0] == "browser" and len(fields) > 9 and fields[1] != "none":
                x, y, w, h = map(int, fields[6:10])
                if w > 0 and h > 0:
                    area = (x, y, w, h)
        if area is not None and area == last:
            return area
        last = area
        time.sleep(0.5)
    return None


def show_demo_pair(inspect, folder):
    area = browser_area(inspect)
    if area is None:
        print("run: the viewer's browser area did not appear; no demo picture", file=sys.stderr)
        return None
    x, y, w, h = area
    path = os.path.join(folder, "demo-pair.bmp")
    write_bmp(path, w, h, scene_pixel(w & ~1, h))
    return subprocess.Popen(["wine", inspect, "show", path, str(x), str(y)], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end(process):
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--web-root", required=True)
    parser.add_argument("--demo", action="store_true")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="tarven-run-")
    server = start_server(args.web_root, args.port, os.path.join(folder, "requests.log"))
    print("run: pages served at http://127.0.0.1:%d/ until the viewer exits" % args.port, flush=True)
    viewer = picture = None
    # A terminal's Ctrl+C or a kill ends the viewer first, then the rest.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        viewer = subprocess.Popen(["wine", args.exe], stdin=subprocess.DEVNULL)
        if args.demo:
            picture = show_demo_pair(args.inspect, folder)
            if picture is not None:
                print("run: demo pair shown over the browser area; press 0-9 for the modes, "
                      "arrows to shift, Page Up/Down to zoom", flush=True)
        return viewer.wait()
    except KeyboardInterrupt:
        return 130
    finally:
        end(viewer)
        end(picture)
        end(server)
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    sys.exit(main())
