"""A book given to the program at start, signed in, opens in its tab and
stays in front once the books of the last session are reopened."""

import desktop
from desktop import Failure, wait_for

TITLE = "Many Short Chapters"


def main(d):
    book = d.fixture("short-chapters", "short chapters.epub")
    d.start_app()
    d.sign_in()
    d.app.terminate()
    d.app.wait()

    before = d.log_size()
    d.start_app(book)
    d.find_tab(TITLE, timeout=60)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    # The books of the last session are reopened (none here) a moment later.
    d.wait_for_log(r"have bookOpenHistory", timeout=30, after=before)
    # The page is what shows, not the library.
    try:
        wait_for("the book's page in front", lambda: d.find_all("View options", role="push button")
                 and not d.find_all("Library", role="filler"), 10)
    except Failure:
        d.screenshot("behind")
        raise Failure("the book given at start went behind the library")
    d.screenshot("in-front")


if __name__ == "__main__":
    desktop.run(main, "a_book_given_at_start_stays_in_front")
