"""Two books handed to second starts one after the other: the home screen's
last-read book is the one opened last."""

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
    d.hand_over(second, SECOND)
    d.click_element(d.find("Library", role="push button", timeout=10))
    try:
        wait_for("the last-read book " + SECOND, lambda: d.find_all("Last read book: " + SECOND), 10)
    except Failure:
        shown = [e.name for e in d.find_all(role="filler", pattern=r"^Last read book: ")]
        raise Failure("the home screen shows %s, not %s, as last read" % (shown, SECOND))
    d.screenshot("home")


if __name__ == "__main__":
    desktop.run(main, "the_last_read_side_loaded_book")
