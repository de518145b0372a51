"""A book of the library downloads and opens by keys alone: Space on the
last-read book's "Download Book" keeps the focus on the book (its progress
ring), the download-complete popup gives the focus back when it closes on its
own, and Return on "Continue Reading" opens the book."""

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
    while time.monotonic() < deadline:
        f = d.focused()
        if f is None:
            raise Failure("the focus went nowhere while the book downloaded")
        if f.name in ("Open", "Continue Reading"):
            break
        if f.name not in ("Download Book", ""):
            raise Failure("the focus left the book for %r while it downloaded" % f)
        time.sleep(0.2)
    # The popup that tells the download closes on its own and gives the
    # focus back to the book.
    d.wait_for_focus("push button", "Continue Reading", timeout=30)
    before = d.log_size()
    d.key("Return")
    d.wait_for_log(r"Opened Book", timeout=60, after=before)


if __name__ == "__main__":
    desktop.run(main, "a_book_downloads_and_opens_by_keys")
