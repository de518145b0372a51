"""Tab and Shift+Tab go round the reader's window with each side panel
open: from a row of the panel's list they leave the panel, pass the panel
buttons, the page, its bars and the tab bar, and come back to the row. Every
stop is told to a screen reader with a name."""

import desktop
from desktop import Failure, ancestors

BOOK = "Foundations of Cell Biology"

# The panel, what it is given before the walk, the role of its rows, and
# where the focus settles once the panel has opened (the contents' title
# takes it for a screen reader a moment after opening).
PANELS = [
    ("Contents", None, "list item", ("label", "Contents")),
    ("Bookmarks", None, "list item", None),
    ("Search", "membrane", "list item", None),
]


def go_round(d, panel, start, back):
    """Walks from the start until the focus is back on it; the stops."""
    stops = []
    for _ in range(70):
        f = d.tab_step(back)
        if f is None:
            raise Failure("%s panel: after %r the focus went nowhere" % (panel, stops[-3:]))
        if not f.name.strip():
            raise Failure("%s panel: an unnamed %s (in %r) after %r" % (
                panel, f.role, [(a.role, a.name) for a in ancestors(f)][:4], stops[-3:]))
        if (f.role, f.name) == start:
            return stops
        stops.append((f.role, f.name))
    raise Failure("%s panel: %s never came back to %r: %r" % (
        panel, "Shift+Tab" if back else "Tab", start, stops[-12:]))


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book(BOOK)
    d.track_focus()
    for panel, term, row, settled in PANELS:
        d.click_element(d.find("Open %s Panel" % panel, role="push button", timeout=20))
        d.find("Close %s Panel" % panel, role="push button", timeout=20)
        if settled:
            d.wait_for_focus(*settled)
        if term:
            d.wait_for_focus("text")
            d.type(term)
            d.key("Return")
        # Into the panel's list by Tab.
        for _ in range(20):
            f = d.focused()
            if f is not None and (row is None and f.role != "label" or f.role == row):
                break
            d.tab_step(False)
        else:
            raise Failure("%s panel: Tab never reached its list (on %r)" % (panel, d.focused()))
        start = (f.role, f.name)
        for back in (True, False):
            stops = go_round(d, panel, start, back)
            for role, name in (("push button", "Close %s Panel" % panel), ("push button", "Library"),
                               ("document frame", BOOK), ("push button", "Next Page"),
                               ("push button", "Close " + BOOK)):
                if (role, name) not in stops:
                    raise Failure("%s panel: %s passed over %s %r: %r" % (
                        panel, "Shift+Tab" if back else "Tab", role, name, stops))
        d.click_element(d.find("Close %s Panel" % panel, role="push button", timeout=20))
        d.find("Open %s Panel" % panel, role="push button", timeout=20)


if __name__ == "__main__":
    desktop.run(main, "the_key_view_loop_goes_round")
