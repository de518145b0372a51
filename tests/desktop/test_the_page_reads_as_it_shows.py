"""What a screen reader gets of the page through AT-SPI is the page's text
as a reader hears it: headings laid out in frames and hyphenated paragraphs
read without the layout's marks and without soft hyphens, and text the
book's style writes before a paragraph reads as it shows, page after page."""

import desktop
from desktop import Failure, wait_for

TITLE = "Styled by Its Publisher"
MARKS = {"\ufdd0": "frame start", "\ufdd1": "frame end", "\u00ad": "soft hyphen", "\ufffc": "object"}


def page_text(d):
    documents = d.find_all(role="document frame")
    return documents[0].text() if documents else ""


def check_marks(text, where):
    for mark, name in MARKS.items():
        if mark in text:
            at = text.index(mark)
            raise Failure("the %s reads a %s (U+%04X): %r" % (where, name, ord(mark), text[max(0, at - 30):at + 30]))


def main(d):
    book = d.fixture("publisher-styled", "styled.epub")
    d.start_app()
    d.sign_in()
    before = d.log_size()
    status, output = d.run_second_start(book)
    if status != 0:
        raise Failure("the second start ended with %d:\n%s" % (status, output))
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.find_tab(TITLE)

    # The opening page: a heading in capitals, justified and hyphenated
    # paragraphs in English and German, a boxed aside.
    text = wait_for("the opening page's text", lambda: (lambda t: "Comprehensive" in t and t)(page_text(d)), 30)
    d.screenshot("opening-page")
    check_marks(text, "opening page")
    for words in ("The Opening\nLead paragraph", "characteristically interdisciplinary responsibilities",
                  "Donaudampfschifffahrtsgesellschaft verhandelt Versicherungsbedingungen"):
        if words not in text:
            raise Failure("the opening page does not read %r whole: %r" % (words, text[:600]))

    # Page after page to the ruled heading and the note the style begins.
    for turn in range(12):
        if "Ruled Heading" in text:
            break
        before = d.log_size()
        d.key("Right")
        d.wait_for_log(r"didNavigate to page", after=before, timeout=20)
        shown = text
        text = wait_for("the next page's text", lambda: (lambda t: t and t != shown and t)(page_text(d)), 20)
        check_marks(text, "page after %d turns" % (turn + 1))
    else:
        raise Failure("no page reads the ruled heading: %r" % text[:300])
    d.screenshot("ruled-heading")
    if "Ruled Heading\nNote:\u00a0Mind the gap\u00a0here." not in text:
        raise Failure("the ruled heading and its note do not read as they show: %r" % text[:300])


if __name__ == "__main__":
    desktop.run(main, "the_page_reads_as_it_shows")
