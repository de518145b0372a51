"""The page reaches a screen reader: through AT-SPI its accessible document
reads the page's text and follows a page turn. On the book's last page a
larger text size adds pages, and the Next Page button turns onto them at
once, without a key turn first."""

import desktop
from desktop import Failure, wait_for

TITLE = "A Closing Page"


def page_text(d):
    documents = d.find_all(role="document frame")
    return documents[0].text() if documents else ""


def main(d):
    book = d.fixture("closing-page", "closing.epub")
    d.start_app()
    d.sign_in()
    before = d.log_size()
    status, output = d.run_second_start(book)
    if status != 0:
        raise Failure("the second start ended with %d:\n%s" % (status, output))
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.find_tab(TITLE)

    # The opening page, read through the page's accessible document.
    wait_for("the opening page's text", lambda: "the book ends on the next page" in page_text(d), 30)
    next_page = d.find("Next Page", role="push button", timeout=10)
    before = d.log_size()
    d.key("Right")
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
    text = wait_for("the closing page's text", lambda: (lambda t: "closing paragraph number 1" in t and t)(
        page_text(d)), 20)
    if "the book ends on the next page" in text:
        raise Failure("the document still reads the opening page: %r" % text[:200])

    # The last page: nothing after it yet.
    wait_for("Next Page disabled on the last page", lambda: "enabled" not in next_page.states(), 10)
    d.screenshot("last-page")
    for step in range(10):
        before = d.log_size()
        d.key("ctrl+plus")
        # The reader notes each larger size it sets.
        d.wait_for_log(r"Event font_increase", after=before, timeout=20)
        if "enabled" in next_page.states():
            break
    else:
        raise Failure("Next Page stayed disabled at the largest text size")
    d.screenshot("larger-text")
    if "didNavigate to page" in d.log()[before:]:
        raise Failure("a page was turned by the text size")
    shown = page_text(d)
    before = d.log_size()
    d.click_element(next_page)
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
    wait_for("the next page's text", lambda: (lambda t: t and t != shown)(page_text(d)), 20)


if __name__ == "__main__":
    desktop.run(main, "the_page_after_a_larger_text")
