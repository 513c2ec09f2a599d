"""The address (SEARCH), capture-frequency (STBASE) and about (ABOUT) dialogs of
the real tarven.exe, driven with keys and clicks. Also the dialog helpers that
test_favorites uses."""
import time
import unittest

import harness
from harness import ViewerTest


# --- dialogs as tarven-inspect sees them ----------------------------------------

class Control:
    def __init__(self, cls, visible, checked, text):
        self.cls, self.visible, self.checked, self.text = cls, visible, checked, text
        self.rect = None
        self.items = []  # combo box items: (text, selected)

    def item_texts(self):
        return [text for text, _ in self.items]

    def selected(self):
        """Index of the selected item, or -1."""
        return next((i for i, (_, sel) in enumerate(self.items) if sel), -1)


class DialogView:
    """One reading of a dialog: its controls by id (the last one of an id
    wins, so ids that repeat, such as 65535, are in `statics` instead)."""

    def __init__(self, out, caption=None):
        self.caption = caption
        self.controls = {}
        self.statics = []
        last = None
        for line in out.splitlines():
            line = line.rstrip("\r")
            if line.startswith("control "):
                _, cid, cls, visible, checked, text = line.split(" ", 5)
                last = Control(cls, visible == "visible=1", checked == "checked=1", text[len("text="):])
                self.controls[int(cid)] = last
                if cls == "Static":
                    self.statics.append(last.text)
            elif line.startswith("rect ") and last is not None:
                last.rect = tuple(map(int, line.split()[2:6]))
            elif line.startswith("item ") and last is not None:
                _, _, selected, text = (line.split(" ", 3) + [""])[:4]
                last.items.append((text, selected == "1"))

    def __getitem__(self, cid):
        if cid not in self.controls and self.caption is not None:
            # On a busy machine a reading can miss a control: read again.
            again = wait_dialog(self.caption, lambda d: cid in d.controls, timeout=5,
                                message="control %d of the dialog %s" % (cid, self.caption))
            self.__dict__.update(again.__dict__)
        return self.controls[cid]


def read_dialog(caption):
    out = harness.inspect("dialog", caption)
    if not out.startswith("dialog ") or out.startswith("dialog none"):
        return None
    return DialogView(out, caption)


def wait_dialog(caption, predicate=lambda d: True, timeout=10.0, message=None):
    """The dialog once it is shown, which a modal dialog is only after its
    initialisation and the messages it posted itself: a control reads as
    visible only while its dialog is. Every dialog here has a button 1."""
    def shown():
        d = read_dialog(caption)
        ready = d is not None and 1 in d.controls and d[1].visible
        return d if ready and predicate(d) else None
    return harness.wait_for(shown, timeout=timeout, message=message or "the dialog " + caption)


def wait_closed(caption, timeout=10.0):
    harness.wait_for(lambda: read_dialog(caption) is None, timeout=timeout,
                     message="the dialog %s to close" % caption)


def click(view, cid, x_offset=None):
    left, top, right, bottom = view[cid].rect
    x = (left + right) // 2 if x_offset is None else left + x_offset
    y = (top + bottom) // 2
    # A synchronous move to where the pointer already is waits for a motion
    # that never comes.
    where = harness.xdotool("getmouselocation", "--shell").stdout
    if "X=%d\n" % x not in where or "Y=%d\n" % y not in where:
        harness.xdotool("mousemove", "--sync", x, y)
    harness.xdotool("click", "1")
    time.sleep(0.1)


def key(*keys):
    harness.xdotool("key", *keys)


def type_text(text):
    harness.xdotool("type", "--delay", "20", text)


def replace_text(view, cid, text):
    """Clicks into an edit field (near its left end, which in a combo box is
    its edit field) and types `text` over what it held."""
    click(view, cid, x_offset=8)
    key("End", "shift+Home", "Delete")
    if text:
        type_text(text)


def wait_title(predicate, timeout=10.0, message="title"):
    """The main window's title once it satisfies `predicate`; a reading of the
    windows that missed the main window is simply read again."""
    def matching():
        w = harness.windows().get("main")
        return w.title if w is not None and predicate(w.title) else None
    return harness.wait_for(matching, timeout=timeout, message=message)


def reg_values():
    """Every value of the settings key in one query: name -> text."""
    out = harness.wine("reg", "query", harness.SETTINGS_KEY).stdout
    values = {}
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2] if len(parts) == 3 else ""
    return values


def wait_request(path, since, message=None):
    harness.wait_for(lambda: path in harness.web_log()[since:], message=message or "a request of " + path)


# --- the tests -------------------------------------------------------------------

def enter_address(slots, url):
    """The history rules: everything moves down one, the address takes slot 0,
    a later slot with the same text (letter case counts) is emptied in place."""
    url = url[:199]
    moved = [url] + slots[:9]
    return [url] + ["" if s == url else s for s in moved[1:]]


class AddressDialog(ViewerTest):
    def check_history(self, slots, requested):
        values = reg_values()
        self.assertEqual([values.get("URL%d" % n) for n in range(10)], slots)
        self.assertEqual(values.get("URL"), requested)

    def open_search(self, v, slots):
        v.key("s")
        d = wait_dialog("URL")
        listed = [s for s in slots if s]
        self.assertEqual(d[1200].item_texts(), listed)
        self.assertEqual(d[1200].selected(), 0 if listed else -1)
        self.assertEqual(d[1200].text, listed[0] if listed else "")
        return d

    def test_typed_and_picked_addresses_follow_the_history_rules(self):
        slots = [harness.web_url("/h/%d" % n) for n in range(10)]
        for n, url in enumerate(slots):
            harness.reg_set("URL%d" % n, url)
        v = self.start_viewer()
        typed = [harness.web_url("/typed/a"),  # new: slot 9 drops off
                 slots[4],                      # known: moves to slot 0, its slot empties
                 harness.web_url("/TYPED/a"),   # differs in case only: a new entry
                 ""]                            # empty: an empty slot 0
        for url in typed:
            with self.subTest(url=url):
                d = self.open_search(v, slots)
                since = len(harness.web_log())
                replace_text(d, 1200, url)
                key("Return")
                wait_closed("URL")
                slots = enter_address(slots, url)
                if url:
                    wait_request(url[len(harness.web_url("")):], since)
                self.check_history(slots, url)
        self.assertEqual(slots[0], "")
        # Picking an item of the list goes at once, without GO.
        d = self.open_search(v, slots)
        picked = d[1200].item_texts()[1]
        since = len(harness.web_log())
        click(d, 1200, x_offset=8)
        key("Down")
        wait_closed("URL")
        wait_request(picked[len(harness.web_url("")):], since)
        slots = enter_address(slots, picked)
        self.check_history(slots, picked)
        self.assertTrue(v.alive())


    def test_typing_at_once_replaces_the_shown_address(self):
        """As a new user would: S, type, Enter, without clicking into the field."""
        shown = harness.web_url("/h/shown")
        harness.reg_set("URL0", shown)
        v = self.start_viewer()
        v.key("s")
        wait_dialog("URL")
        since = len(harness.web_log())
        typed = harness.web_url("/typed/at-once")
        type_text(typed)
        key("Return")
        wait_closed("URL")
        wait_request("/typed/at-once", since)
        self.check_history(enter_address([shown] + [""] * 9, typed), typed)
        self.assertNotIn("/h/shown", " ".join(harness.web_log()[since:]))


class CaptureFrequencyAndAbout(ViewerTest):
    def test_frequency_is_shown_set_and_refused(self):
        v = self.start_viewer()
        v.key("b")
        d = wait_dialog("Capture frequency")
        self.assertEqual(d[1201].text, "20")
        replace_text(d, 1201, "30")
        key("Return")
        wait_closed("Capture frequency")
        self.assertEqual(harness.reg_get("Capfrq"), "30")
        v.key("b")
        d = wait_dialog("Capture frequency")
        self.assertEqual(d[1201].text, "30")
        # What the timer cannot use is refused: the dialog stays with the
        # current value back in the field, and nothing is stored.
        for refused in ["0", "abc", "", "1001"]:
            with self.subTest(text=refused):
                replace_text(d, 1201, refused)
                key("Return")
                time.sleep(0.3)
                d = wait_dialog("Capture frequency", lambda view: view[1201].text == "30",
                                message="the value back in the field")
        key("Escape")
        wait_closed("Capture frequency")
        self.assertEqual(harness.reg_get("Capfrq"), "30")
        self.assertTrue(v.alive())
        # The program runs on with its capture timer: the status line still follows the keys.
        v.key("x")
        wait_title(lambda t: ",rev=1)" in t, message="the swap")

    def test_about_from_the_context_menu(self):
        v = self.start_viewer()
        view = harness.windows()["view"]
        v.click(view.client_x + 50, view.client_y + 50, button=3)
        harness.wait_for(lambda: not harness.inspect("menu").startswith("menu none"), message="the menu")
        key("Up", "Up", "Return")  # from the end: "Close", then "About Duovue Tarven..."
        d = wait_dialog("About Duovue (Tarven)")
        self.assertIn("Duovue (Tarven)", d.statics)
        self.assertIn("Version 0.15", d.statics)
        self.assertEqual(d[1].text, "OK")
        key("Return")
        wait_closed("About Duovue (Tarven)")
        self.assertTrue(v.alive())


if __name__ == "__main__":
    unittest.main()
