"""The home screen's recent book downloaded with its "Download Book" button:
the page does not move when the download starts or ends, the focus stays in
sight, the download-complete popup stays, and the book opens as the kind the
service says (a PDF here). Entering the drill-down puts the focus
on its "My Books (n)" header."""

import re
import subprocess
import threading
import time

import desktop
from desktop import Failure, wait_for


def focused(d):
    found = [e for e in d.find_all() if "focused" in e.states()]
    return found[0] if found else None


def hero(d):
    return d.find(role="filler", pattern=r"^Last read book: ", timeout=30)


def check_place(d, y0, when):
    y = hero(d).extents()[1]
    if abs(y - y0) > 2:
        d.screenshot("moved-" + when)
        raise Failure("the home screen moved %d px %s" % (y - y0, when))


def check_focus_in_sight(d, when):
    element = focused(d)
    if element is None:
        return
    library = d.find("Library", role="filler", timeout=10)
    x, y, w, h = element.extents()
    lx, ly, lw, lh = library.extents()
    if w > 0 and h > 0 and (y + h <= ly or y >= ly + lh):
        raise Failure("%s the focus is on %r, out of sight" % (when, element))


class PopupWatch(threading.Thread):
    """Watches, through the X server, the application's windows other than
    the main one: when the first was mapped and when it went."""

    def __init__(self, d, main_id):
        super().__init__(daemon=True)
        self.d, self.main_id = d, main_id
        self.mapped = self.gone = None
        self.stop = False

    def run(self):
        while not self.stop:
            try:
                others = [w for w in self.d.windows() if w != self.main_id]
            except subprocess.CalledProcessError:
                # No window matched at that instant.
                others = []
            now = time.monotonic()
            if others and self.mapped is None:
                self.mapped = now
            elif not others and self.mapped is not None and self.gone is None:
                self.gone = now
            time.sleep(0.02)


def main(d):
    d.start_app()
    d.sign_in()
    title = hero(d).name[len("Last read book: "):]
    y0 = hero(d).extents()[1]
    watch = PopupWatch(d, d.main_window())
    watch.start()
    d.click_element(d.find("Download Book", role="push button", timeout=30))
    wait_for("the download to start", lambda: not d.find_all("Download Book", role="push button"), 30)
    check_place(d, y0, "when the download started")
    check_focus_in_sight(d, "when the download started")
    d.find("Continue Reading", role="push button", timeout=120)
    check_place(d, y0, "when the download ended")
    check_focus_in_sight(d, "when the download ended")
    d.screenshot("downloaded")
    # The popup showed, and stayed while the library gave the focus to the
    # downloaded book.
    wait_for("the download-complete popup", lambda: watch.mapped, 30)
    watch.stop = True
    watch.join()
    if watch.gone is not None and watch.gone - watch.mapped < 1.5:
        raise Failure("the download-complete popup closed %.2f s after it showed" % (watch.gone - watch.mapped))

    # The book opens as the kind the service says.
    before = d.log_size()
    d.click_element(d.find("Continue Reading", role="push button", timeout=10))
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    log = d.log()[before:]
    if "not a zip container" in log or re.search(r"Opened Book EPUB", log):
        raise Failure("the book %s opened as an EPUB:\n%s" % (title, log[-2000:]))
    d.find_tab(title, timeout=30)

    # Back in the library a screen reader names the search field.
    d.click_element(d.find("Library", role="push button", timeout=10))
    d.find("Search library and downloaded titles", role="text", timeout=10)

    # The drill-down's header takes the focus.
    header = d.find(role="push button", pattern=r"^My Books", timeout=30)
    d.click_element(header)
    try:
        wait_for("the focus on the drill-down's header",
                 lambda: focused(d) is not None and focused(d).name.startswith("My Books ("), 10)
    except Failure:
        d.screenshot("drill-down")
        raise Failure("entering the drill-down focuses %r" % focused(d))


if __name__ == "__main__":
    desktop.run(main, "the_home_screen_keeps_its_place")
