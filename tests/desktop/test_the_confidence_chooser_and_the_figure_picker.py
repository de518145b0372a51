"""Two windows of a deck's card page as a screen reader and the window
manager get them: the VIEW BY CONFIDENCE chooser opens beside its button
with its chosen choice focused and told with its state, and Down moves to
the other one; a click on it closes the chooser; the
"Select a Figure" window of the card editor belongs to the main window
(its transient parent) and opens over it."""

import re

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    d.click_element(d.find("Deck title Cell vocabulary", role="frame", timeout=30))
    wait_for("the deck's cards", lambda: d.find_all("Front of card", role="frame"), 30, 0.5)

    d.track_focus()
    filter_button = d.find("VIEW BY CONFIDENCE", role="push button", timeout=20)
    before = set(d.windows())
    d.click_element(filter_button)
    chooser = wait_for("the chooser's window", lambda: next(iter(set(d.windows()) - before), None), 10)
    cx, cy, cw, ch = d.window_geometry(chooser)
    bx, by, bw, bh = filter_button.extents()
    if cx + cw > bx + 1 or not (cy <= by + bh // 2 <= cy + ch):
        raise Failure("the chooser %r does not open at the left of its button %r" % ((cx, cy, cw, ch),
                                                                                    (bx, by, bw, bh)))
    # Each choice is told with its title and whether it is chosen.
    chosen = d.wait_for_focus(role="radio button", name="All, selected", timeout=10)
    if "checked" not in chosen.states():
        raise Failure("the chosen row is told without its state: %r" % chosen.states())
    d.key("Down")
    other = d.wait_for_focus(role="radio button", name="Weak cards, not selected", timeout=10)
    if "checked" in other.states():
        raise Failure("the row not chosen is told as checked")
    # Up goes back, and a choice closes the chooser.
    d.key("Up")
    d.wait_for_focus(role="radio button", name="All, selected", timeout=10)
    d.key("space")
    wait_for("the chooser to close", lambda: chooser not in d.windows(), 10)

    main_window = d.main_window()
    add = d.find("Add card", role="push button", timeout=20)
    wait_for("Add card to be enabled", lambda: "enabled" in add.states(), 20)
    d.click_element(add)
    before = set(d.windows())
    d.click_element(d.find("Insert a figure on the front", role="push button", timeout=20))
    picker = wait_for("the figure picker's window", lambda: next(
        (w for w in set(d.windows()) - before if "Select a Figure" in d.property(w, "_NET_WM_NAME")), None), 30)
    owner = re.search(r"window id # (0x[0-9a-f]+)", d.property(picker, "WM_TRANSIENT_FOR"))
    if not owner or int(owner.group(1), 16) != int(main_window):
        raise Failure("the figure picker belongs to %r, not the main window %s"
                      % (d.property(picker, "WM_TRANSIENT_FOR").strip(), hex(int(main_window))))
    px, py, pw, ph = d.windows()[picker]
    mx, my, mw, mh = d.windows()[main_window]
    if not (mx <= px and my <= py and px + pw <= mx + mw and py + ph <= my + mh):
        raise Failure("the figure picker %r does not open over the main window %r"
                      % ((px, py, pw, ph), (mx, my, mw, mh)))
    d.key("Escape")
    wait_for("the figure picker to close", lambda: picker not in d.windows(), 20)


if __name__ == "__main__":
    desktop.run(main, "the_confidence_chooser_and_the_figure_picker")
