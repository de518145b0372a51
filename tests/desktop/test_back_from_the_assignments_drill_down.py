"""Back from the Assignments drill-down by keys: Tab to the home screen's
"Assignments" header (the screen scrolls down to it), Space opens the
drill-down with its "Assignments (n)" header focused, Space on that header
goes back. The home screen then shows its top with the recent book's
"Download Book" focused, and the focus is really there: the next Tab goes on
to the book's "Book Information"."""

import desktop
from desktop import Failure


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in("demo-class")
    d.wait_for_focus()
    for _ in range(80):
        f = d.tab_step()
        if f is not None and f.role == "push button" and f.name == "Assignments":
            break
    else:
        raise Failure("Tab did not reach the \"Assignments\" header (the focus is on %r)" % d.focused())
    d.key("space")
    d.wait_for_focus("push button", pattern=r"^Assignments \(\d+\)$")
    d.key("space")
    button = d.wait_for_focus("push button", "Download Book")
    library = d.find("Library", role="filler", timeout=10)
    x, y, w, h = button.extents()
    lx, ly, lw, lh = library.extents()
    if y < ly or y + h > ly + lh:
        d.screenshot("back")
        raise Failure("back home, the focused %r at %r lies out of the screen's sight %r" % (
            button, (x, y, w, h), (lx, ly, lw, lh)))
    hero = d.find(role="filler", pattern=r"^Last read book: ", timeout=10)
    if hero.extents()[1] < ly - 2:
        d.screenshot("back")
        raise Failure("back home, the screen stays scrolled down: the recent book's top is at %d above %d" % (
            hero.extents()[1], ly))
    after = d.tab_step()
    if after is None or after.name != "Book Information":
        d.screenshot("back-tab")
        raise Failure("Tab after Back went to %r, not to \"Book Information\"" % after)


if __name__ == "__main__":
    desktop.run(main, "back_from_the_assignments_drill_down")
