"""A book of the library downloads and opens by keys alone: Space on the
last-read book's "Download Book" keeps the focus on the book (its progress
ring), the download-complete popup gives the focus back when it closes on its
own, and Return on "Continue Reading" opens the book; the book's view options
are announced to a screen reader and name their choices' state."""

import time

import desktop
from desktop import Failure


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.wait_for_focus()
    for _ in range(10):
        f = d.focused()
        if f is not None and f.name == "Download Book":
            break
        d.key("Tab")
        d.wait_for_focus()
    d.wait_for_focus("push button", "Download Book")
    d.key("space")
    # Downloading, then downloaded: the focus is never dropped on the way.
    deadline = time.monotonic() + 60
    lost_since = None
    while time.monotonic() < deadline:
        f = d.focused()
        if f is None:
            # A moment between two views is no loss; staying nowhere is.
            lost_since = lost_since or time.monotonic()
            if time.monotonic() - lost_since > 2:
                raise Failure("the focus went nowhere while the book downloaded")
            time.sleep(0.2)
            continue
        lost_since = None
        if f.name in ("Open", "Continue Reading"):
            break
        # The ring reads as the share downloaded ("Download progress, 5%").
        if f.name != "Download Book" and not f.name.startswith("Download progress, "):
            raise Failure("the focus left the book for %r while it downloaded" % f)
        time.sleep(0.2)
    # The popup that tells the download closes on its own and gives the
    # focus back to the book.
    d.wait_for_focus("push button", "Continue Reading", timeout=30)
    before = d.log_size()
    d.key("Return")
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)

    # The book's view options: the window's opening is announced to a
    # screen reader, and a choice's name tells its new state.
    alerts = d.listen("object:state-changed:showing")
    for _ in range(30):
        f = d.focused()
        if f is not None and f.name == "View options":
            break
        d.key("Tab")
        time.sleep(0.2)
    d.wait_for_focus("push button", "View options")
    d.key("space")
    alerts.wait_for("the alert that the options window opened",
                    lambda kind, role, name, detail: role == "alert" and name.endswith("window opened") and detail == 1)
    choice = d.wait_for_focus("radio button")
    d.key("Down")
    moved = d.wait_for_focus("radio button", pattern=r", selected$")
    if "checked" not in moved.states():
        raise Failure("%r is named selected but is not checked" % moved)


if __name__ == "__main__":
    desktop.run(main, "a_book_downloads_and_opens_by_keys")
