"""Where the keyboard focus lands, as a screen reader is told it: after a
book tab is closed by Ctrl+W or by its close cross the focus is on a named
element of the library (the element it had there before, else the
library's first Tab stop), never on the tab content's bare holder; the
terms question's answers read as the question; the reader's bar buttons
show the focus ring while Tab has them; the print popup's steppers and the
notebook chapters' arrows are named buttons; Shift+Tab goes round View
Options, whose check boxes read as check boxes with their state; and the Go
menu opened by its letter tells its first item."""

import re

import contrast
import desktop
from desktop import Failure, ancestors, wait_for

BOOK = "Foundations of Cell Biology"


def named_in_library(d, what):
    """The focus, told on the bus, is on a named element of the library."""
    def probe():
        f = d.focused()
        if f is None or not f.name or f.role in ("filler", "panel", "layered pane"):
            return None
        return f
    try:
        f = wait_for(what, probe, 20, interval=0.2)
    except Failure:
        raise Failure("%s (it is on %r)" % (what, d.focused()))
    if any(a.name.startswith("Close ") for a in [f] + ancestors(f)):
        raise Failure("%s: the focus is still on the closed tab (%r)" % (what, f))
    return f


def close_tab(d):
    wait_for("the book tab to close", lambda: not d.find_all("Close " + BOOK, role="push button"), 20)


def main(d):
    d.start_app()
    d.track_focus()
    field = d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
    d.click_element(field)
    d.type("demo")
    d.click_element(d.find(role="password text", timeout=10))
    d.type(desktop.demo_password())
    d.key("Return")
    d.click_element(d.find("Accept Terms", role="push button", timeout=60))
    # The terms' question: its answers' row reads as the question.
    agree = d.wait_for_focus("push button", "Agree", timeout=30)
    row = ancestors(agree)[0]
    if row.name != "Terms Of Use, Privacy Policy & Cookie Policy":
        raise Failure("the terms question's answers sit in %r" % row)
    d.key("Return")
    d.find("Library", timeout=60)

    # Ctrl+W from the page.
    aa = d.open_book(BOOK)
    d.wait_for_focus("document frame", BOOK, timeout=30)

    # View Options: Shift+Tab (Shift let go first) goes round and comes back
    # to where it started; the check boxes read as check boxes with a state.
    d.click_element(aa)
    start = d.wait_for_focus("radio button", pattern=r"^\w+ Text Size, ", timeout=20)
    seen = []
    for _ in range(30):
        d.shift_tab_released_first()
        last = seen[-1] if seen else start
        f = wait_for("Shift+Tab to move in View Options", lambda: (lambda e: e if e is not None and (
            e.name, e.extents()) != (last.name, last.extents()) else None)(d.focused()), 10)
        if "View Options" not in [a.name for a in ancestors(f)] and f.role != "radio button":
            raise Failure("Shift+Tab left View Options for %r" % f)
        seen.append(f)
        if (f.name, f.extents()) == (start.name, start.extents()):
            break
    else:
        raise Failure("Shift+Tab never came round in View Options: %r" % [e.name for e in seen])
    boxes = [e for e in seen if e.role == "check box"]
    if len(boxes) < 2 or not any(e.name.startswith("Continuous Scroll") for e in boxes):
        raise Failure("View Options' check boxes were not reached as check boxes: %r" % seen)
    box = d.find(role="check box", pattern="^Continuous Scroll", timeout=10)
    was = "checked" in box.states()
    d.click_element(box)
    wait_for("the check box's state to change", lambda: ("checked" in d.find(
        role="check box", pattern="^Continuous Scroll", timeout=10).states()) != was, 10)
    d.click_element(d.find(role="check box", pattern="^Continuous Scroll", timeout=10))
    d.key("Escape")
    d.wait_for_focus("document frame", BOOK, timeout=20)

    # The Go menu by its letter: the first item is told, then the next.
    # (On the book's first page "Book Home" is disabled: the first item
    # that can be chosen is told.)
    d.key("alt+g")
    first = d.wait_for_focus("menu item", pattern=r"^(?!Go$).", timeout=20)
    d.key("Down")
    second = d.wait_for_focus("menu item", pattern=r"^(?!Go$)(?!%s$)." % re.escape(first.name), timeout=20)
    if not {first.name, second.name} & {"Book Home", "Go to Page..."}:
        raise Failure("the Go menu told %r and %r" % (first, second))
    d.key("Escape")
    d.key("Escape")
    d.wait_for_focus("document frame", BOOK, timeout=20)

    # The bar's buttons show the focus ring while Tab has them; Space on
    # Print opens the print popup, whose steppers are named buttons.
    for _ in range(20):
        f = d.focused()
        if f is not None and f.role == "push button" and f.name == "Print":
            break
        d.key("Tab")
        wait_for("Tab to move the focus", lambda: d.focused() is not None and d.focused().accessible != (
            f.accessible if f is not None else None), 5)
    else:
        raise Failure("Tab never reached the bar's Print (it is on %r)" % d.focused())
    x, y, w, h = f.extents()

    def ring():
        screen = contrast.Screen(d)
        band = [screen.pixel(px, y - 2) for px in range(x + 2, x + w - 2)] + \
               [screen.pixel(px, y + h + 1) for px in range(x + 2, x + w - 2)]
        blue = [p for p in band if p[2] > p[0] + 60 and p[2] > 150]
        return len(blue) * 2 >= len(band)
    wait_for("the focus ring around the bar's Print", ring, 10, interval=0.3)
    d.key("space")
    dialog = d.find("Print", role="dialog", timeout=20)
    d.find("Adjust from page", timeout=20)
    unnamed = [b for b in d.find_all(role="push button", root=dialog) if not b.name]
    if unnamed:
        raise Failure("the print popup has unnamed buttons at %r" % [b.extents() for b in unnamed])
    names = {b.name for b in d.find_all(role="push button", root=dialog)}
    for name in ("Increase from page", "Decrease from page", "Increase to page", "Decrease to page"):
        if name not in names:
            raise Failure("no %r button in the print popup: %r" % (name, sorted(names)))
    d.key("Escape")
    wait_for("the print popup to close", lambda: not d.find_all("Print", role="dialog"), 10)
    d.wait_for_focus(pattern="^(Print|%s)$" % re.escape(BOOK), timeout=20)

    # The notebook's chapter rows: their arrows are named buttons.
    d.click_element(d.find("Open Notebook Panel", role="push button", timeout=20))
    d.find("Notebook Options", role="push button", timeout=20)
    arrows = wait_for("the notebook's chapter arrows", lambda: [
        b for b in d.find_all(role="push button") if b.extents()[2] == 24 and b.extents()[3] == 24
        and any(a.role == "table row" and a.name.startswith("Chapter") for a in ancestors(b)[:2])], 20)
    if any(not b.name.startswith("Chapter ") for b in arrows):
        raise Failure("a notebook chapter's arrow is unnamed: %r" % arrows)
    d.click_element(d.find("Close Notebook Panel", role="push button", timeout=20))
    d.find("Open Notebook Panel", role="push button", timeout=20)

    d.key("ctrl+w")
    close_tab(d)
    named_in_library(d, "the focus on a named element of the library after Ctrl+W")

    # The close cross, clicked, after the book is opened again from the
    # home screen's "Continue Reading".
    before = d.log_size()
    d.click_element(d.find("Continue Reading", role="push button", timeout=20))
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    d.wait_for_focus("document frame", BOOK, timeout=30)
    d.click_element(d.find_tab(BOOK))
    close_tab(d)
    named_in_library(d, "the focus on a named element of the library after the close cross")
    d.screenshot("closed")


if __name__ == "__main__":
    desktop.run(main, "the_focus_lands_on_named_elements")
