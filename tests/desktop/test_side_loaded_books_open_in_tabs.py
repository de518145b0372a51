"""Books handed to a second start of the application open in tabs of the
running one, and the second start ends at once; two side-loaded books stay
open side by side, also when one is opened again from the library."""

import os

import desktop
from desktop import Failure, wait_for

FIRST = "A Closing Page"
SECOND = "Many Short Chapters"


def main(d):
    first = d.fixture("closing-page", "closing.epub")
    second = d.fixture("short-chapters", "short chapters.epub")
    d.start_app()
    d.sign_in()
    d.hand_over(first, FIRST)
    # A path relative to the second start's working folder.
    d.hand_over(os.path.basename(second), SECOND, cwd=os.path.dirname(second))
    wait_for("both books in tabs", lambda: {FIRST, SECOND} <= set(d.tabs()), 30)
    d.screenshot("two-tabs")

    # Opened again from the library (the last-read book's cover: the one
    # opened last; then the other's card), each book's tab comes to the
    # front, and no tab closes.
    before = d.log_size()
    for title, opener in ((SECOND, "Open book " + SECOND), (FIRST, "Book card for downloaded book: " + FIRST)):
        d.click_element(d.find("Library", role="push button", timeout=10))
        library = d.find("Library", role="filler", timeout=30)
        element = d.find(opener, timeout=30)
        if not d.click_within(element, library):
            raise Failure("%r does not show" % opener)
        wait_for("the page of " + title, lambda: [e for e in d.find_all(role="document frame") if e.name == title], 30)
        if sorted(d.tabs()) != sorted([FIRST, SECOND]):
            raise Failure("the tabs are %s" % d.tabs())
    if "Closing ReaderCoordinator" in d.log()[before:]:
        raise Failure("a reader was closed:\n" + d.log()[before:][-3000:])

if __name__ == "__main__":
    desktop.run(main, "side_loaded_books_open_in_tabs")
