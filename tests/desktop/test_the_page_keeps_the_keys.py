"""A book tab's keys stay with its page. After opening, the page's document
has the focus (a screen reader reads it at once) and is in the Tab order; a
click on a bar button (Next Page, "Aa", Bookmark) leaves the focus on the
page, so the arrow keys go on turning pages; the arrows on a bar button that
Tab reached turn pages too; and when Next Page goes disabled on the last page
while it has the focus, the page takes it back, not the page-number field."""

import desktop
from desktop import Failure, wait_for

CLOSING = "A Closing Page"


def focused(d):
    """The element of the application that has the keyboard focus."""
    found = [e for e in d.find_all() if "focused" in e.states()]
    return found[-1] if found else None


def wait_focus(d, what, accept, timeout=15):
    seen = []

    def probe():
        e = focused(d)
        seen[:] = [e]
        return e if e is not None and accept(e) else None
    try:
        return wait_for(what, probe, timeout, interval=0.3)
    except Failure:
        raise Failure("timed out waiting for %s (the focus is on %r)" % (what, seen[0] if seen else None))


def on_page(element):
    return element.role == "document frame"


def turns(d, key, what):
    """The key turns the page (the reader logs each page it shows)."""
    before = d.log_size()
    d.key(key)
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
    wait_focus(d, "the page to keep the focus after %s" % what, on_page)


def main(d):
    book = d.fixture("closing-page", "closing.epub")
    d.start_app()
    d.sign_in()

    # A book of the library, opened from its card.
    options = d.open_book()
    page = wait_focus(d, "the page to take the focus when its tab shows", on_page, 30)
    if not page.name:
        raise Failure("the page's document has no name")
    # In the Tab order: Tab leaves it for the bar, Shift+Tab comes back.
    d.key("Tab")
    wait_focus(d, "Tab to leave the page", lambda e: not on_page(e))
    d.key("shift+Tab")
    wait_focus(d, "Shift+Tab to come back to the page", on_page)

    next_page = d.find("Next Page", role="push button", timeout=10)
    before = d.log_size()
    d.click_element(next_page)
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
    turns(d, "Right", "a click on Next Page")
    turns(d, "Left", "a click on Next Page")
    turns(d, "space", "a click on Next Page")

    d.click_element(options)
    wait_for("the view options", lambda: d.find_all(pattern=r"(?i)text size"), 15, interval=0.5)
    d.key("Escape")
    wait_for("the view options to close", lambda: not d.find_all(pattern=r"(?i)text size"), 15, interval=0.5)
    turns(d, "Right", "the view options")

    bookmark = d.find("Bookmark", role="push button", timeout=10)
    d.click_element(bookmark)
    turns(d, "Left", "a click on Bookmark")

    # A side-loaded book of two pages: its last page disables Next Page.
    d.hand_over(book, CLOSING)
    wait_focus(d, "the handed-over book's page to take the focus", on_page, 30)
    wait_for("the opening page", lambda: "the book ends on the next page" in (
        (d.find_all(role="document frame") or [desktop.Element(d.application())])[0].text()), 30)
    next_pages = [e for e in d.find_all("Next Page", role="push button")]
    if not next_pages:
        raise Failure("no Next Page button in the handed-over book's tab")
    # Tab along the bar to Next Page.
    for _ in range(20):
        d.key("Tab")
        current = wait_focus(d, "Tab to move the focus", lambda e: True)
        if current.name == "Next Page":
            break
    else:
        raise Failure("Tab never reached Next Page")
    # Right on the focused button turns the page instead of moving along
    # the bar; on the last page the button goes disabled and the page takes
    # the focus.
    before = d.log_size()
    d.key("Right")
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
    wait_for("Next Page disabled on the last page", lambda: all(
        "enabled" not in e.states() for e in d.find_all("Next Page", role="push button")), 15)
    shown = wait_focus(d, "the page to take the focus from the disabled Next Page",
                       lambda e: on_page(e) or e.name == "Page Number" or e.role == "text", 15)
    if not on_page(shown):
        raise Failure("the focus went to %r, not to the page" % shown)
    d.screenshot("last-page")
    turns(d, "Left", "the last page")


if __name__ == "__main__":
    desktop.run(main, "the_page_keeps_the_keys")
