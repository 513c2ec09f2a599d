# limit: 90
"""The test harness itself: a program that Wine starts by itself (as it starts
its installers from a program that loads the browser control) inherits the
standard handles of the Windows program that caused it, and outlives it. The
harness must never wait for such a grandchild."""
import os
import select
import signal
import subprocess
import time
import unittest

import harness

GUARD = os.path.join(os.environ.get("TARVEN_SOURCE_DIR", ""), "tests", "wine", "guard.sh")


def pids_with(line):
    """PIDs of the processes whose environment holds the line VAR=VALUE."""
    wanted = line.encode()
    pids = set()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    pids.add(int(name))
        except OSError:
            pass
    return pids


def end_pids(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


class OrphanTest(unittest.TestCase):
    """Each test marks the programs it starts with a token of its own in their
    environment, which every process they start inherits."""

    def setUp(self):
        harness.env()
        self.token = "orphan-test-%d-%s" % (os.getpid(), self.id().rsplit(".", 1)[-1])
        self.env = dict(harness.env(), TARVEN_TEST_MARK=self.token)

    def tearDown(self):
        # The sleeping grandchild: ended by PID, whatever the test found.
        end_pids(self.orphans())

    def orphans(self):
        return pids_with("TARVEN_TEST_MARK=" + self.token)

    def test_a_plain_pipe_is_held_open_by_the_grandchild(self):
        """The hazard is real here: read through a plain pipe, the output has no
        end while the grandchild lives, although the program itself has ended."""
        process = subprocess.Popen(["wine", harness.INSPECT_EXE, "orphan"], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            self.assertEqual(process.wait(timeout=60), 0)
            self.assertTrue(self.orphans(), "the program started no child")
            data = b""
            end = time.time() + 3
            eof = False
            while time.time() < end and not eof:
                ready, _, _ = select.select([process.stdout], [], [], 0.2)
                if ready:
                    chunk = os.read(process.stdout.fileno(), 4096)
                    eof = chunk == b""
                    data += chunk
            self.assertIn(b"orphan started", data)
            self.assertFalse(eof, "the pipe reached its end although the grandchild holds it")
        finally:
            process.stdout.close()

    def test_the_guard_returns_while_the_grandchild_lives(self):
        result = subprocess.run(["sh", GUARD, harness.BUILD_DIR, "30", "wine", harness.INSPECT_EXE, "orphan"],
                                env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("orphan started", result.stdout)
        left = self.orphans()
        self.assertTrue(left and all(alive(pid) for pid in left),
                        "the grandchild should still be alive when the guard has returned")

    def test_a_timeout_names_and_ends_the_processes_left_alive(self):
        result = subprocess.run(["sh", GUARD, harness.BUILD_DIR, "2", "wine", harness.INSPECT_EXE, "sleep"],
                                env=dict(self.env, TARVEN_TIMEOUT_SCALE="1"),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 124, result.stdout + result.stderr)
        self.assertIn("timed out after 2 s", result.stdout)
        self.assertIn("still alive, now ended", result.stdout)
        self.assertIn("sleep", result.stdout.split("still alive", 1)[1])
        harness.wait_for(lambda: not self.orphans(), timeout=10, message="the sleeping program's end")


if __name__ == "__main__":
    unittest.main()
