"""An assignment reading shows its own pages: as demo-class, the book opens
at its Preface; starting the assignment "Cell structure" from the book's
assignments badge shows the first reading's first page ("Pages 1 to 2",
Chapter 1), not the Preface; choosing "Pages 3 to 4" in the drawer shows
page 3; and Next Page turns through the reading's pages before it ends."""

import desktop
from desktop import Failure, wait_for

PREFACE = "This book introduces the cell as the basic unit of life."
PAGE_1 = "Chapter 1: What Is a Cell?"
PAGE_3 = "Eukaryotic cells keep their DNA inside a nucleus"


def page_text(d):
    documents = d.find_all(role="document frame")
    return documents[0].text() if documents else ""


def showing(d, words, what):
    return wait_for(what, lambda: (lambda t: words in t and t)(page_text(d)), 20)


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in("demo-class")
    d.open_book()
    showing(d, PREFACE, "the book opened at its Preface")

    # The book's assignments badge ▸ Assignments ▸ play on "Cell structure".
    d.click_element(d.find("Library", role="push button"))
    d.click_element(d.find("1 assignments", role="push button"))
    row = d.find("Cell structure", role="push button")
    plays = [e for e in d.find_all("Start Assignment", role="push button")
             if abs(e.center()[1] - row.center()[1]) < 20]
    if not plays:
        raise Failure("no play button beside Cell structure")
    d.click_element(plays[0])
    d.find_tab("Cell structure")
    before = d.log_size()
    d.click_element(d.find("Start Assignment", role="push button"))
    d.wait_for_log(r"didNavigate to page", after=before, timeout=30)
    try:
        text = showing(d, PAGE_1, "the first reading's first page")
    except Failure:
        raise Failure("the assignment shows another page: %r" % page_text(d)[:300])
    d.screenshot("first-reading")
    if PREFACE in text:
        raise Failure("the Preface shows in the reading: %r" % text[:300])

    # The assignment bar's View options, closed with Escape, leave the keys
    # with the page: Right turns to the reading's next page at once.
    d.click_element(d.find("View options", role="push button"))
    d.find("View Options", role="dialog", timeout=20)
    d.key("Escape")
    wait_for("View Options to close", lambda: not d.find_all("View Options", role="dialog"), 20)
    d.wait_for_focus("document frame", timeout=10)
    before = d.log_size()
    d.key("Right")
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)

    # The drawer's second reading.
    d.click_element(d.find("Show the assignment's readings", role="push button"))
    readings = wait_for("the drawer's two readings",
                        lambda: (lambda r: len(r) >= 2 and r)(d.find_all(role="list item", root=d.find("Readings", role="list"))), 10)
    d.screenshot("drawer")
    x, y, w, h = readings[1].extents()
    d.click(x + 120, y + h // 2)
    try:
        text = showing(d, PAGE_3, "page 3 of the second reading")
    except Failure:
        raise Failure("choosing Pages 3 to 4 shows another page: %r" % page_text(d)[:300])
    d.screenshot("second-reading")
    if PAGE_1 in text:
        raise Failure("the first reading's page still shows: %r" % text[:300])

    # Next Page shows the reading's next page, or ends the reading once
    # its pages were shown.
    shown = text
    before = d.log_size()
    d.click_element(d.find("Next Page", role="push button"))
    wait_for("the next page or the reading's end",
             lambda: page_text(d) != shown or d.find_all(pattern=r"readings? complete"), 20)


if __name__ == "__main__":
    desktop.run(main, "an_assignment_reading_shows_its_pages")
