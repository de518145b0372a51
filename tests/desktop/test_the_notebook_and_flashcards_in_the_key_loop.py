"""Tab and Shift+Tab go round the reader's window with the Notebook or the
Flashcards panel open: from a highlight's row (a deck's tile) they go
through the panel's controls in their order, leave the panel, pass the panel
buttons, the page and its bar, and come back. Every stop is told to a
screen reader with a name."""

import re

import desktop
from desktop import Failure
from test_the_key_view_loop_goes_round import go_round

BOOK = "Foundations of Cell Biology"

# The panel, the start of the walk (role, name pattern), and the stops the
# walk passes inside the panel, in Tab's order.
PANELS = [
    ("Notebook", ("table row", r"^Highlight, created on: "),
     [("text", "Search Notebook"), ("push button", "Highlight Menu"), ("push button", "Add Note")]),
    ("Flashcards", ("frame", r"^Deck title Cell vocabulary$"),
     [("push button", "Add deck"), ("push button", "Delete deck"), ("push button", "Edit deck title"),
      ("push button", "Review deck")]),
]


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book(BOOK)
    d.track_focus()
    for panel, (role, pattern), inside in PANELS:
        d.click_element(d.find("Open %s Panel" % panel, role="push button", timeout=20))
        d.find("Close %s Panel" % panel, role="push button", timeout=20)
        d.find(role=role, pattern=pattern, timeout=20)
        # Into the panel by Tab, to its first row (tile).
        for _ in range(40):
            f = d.focused()
            if f is not None and f.role == role and re.search(pattern, f.name):
                break
            d.tab_step(False)
        else:
            raise Failure("%s panel: Tab never reached %s %r (on %r)" % (panel, role, pattern, d.focused()))
        start = (f.role, f.name)
        for back in (True, False):
            stops = go_round(d, panel, start, back)
            for stop in inside + [("push button", "Close %s Panel" % panel), ("push button", "Library"),
                                  ("document frame", BOOK), ("push button", "Next Page")]:
                if stop not in stops:
                    raise Failure("%s panel: %s passed over %s %r: %r" % (
                        panel, "Shift+Tab" if back else "Tab", stop[0], stop[1], stops))
            # The panel sits between its button and the page: going
            # forward round the loop, every stop of the panel comes after
            # the button and before the page.
            loop = [start] + (list(reversed(stops)) if back else stops)
            button = loop.index(("push button", "Close %s Panel" % panel))
            page = loop.index(("document frame", BOOK))
            segment = (loop + loop)[button + 1:page + (len(loop) if page < button else 0)]
            outside = [s for s in inside + [start] if s not in segment]
            if outside:
                raise Failure("%s panel: %s reaches %r outside the panel's place (after %r, before the page): %r"
                              % (panel, "Shift+Tab" if back else "Tab", outside, loop[button], loop))
        d.click_element(d.find("Close %s Panel" % panel, role="push button", timeout=20))
        d.find("Open %s Panel" % panel, role="push button", timeout=20)


if __name__ == "__main__":
    desktop.run(main, "the_notebook_and_flashcards_in_the_key_loop")
