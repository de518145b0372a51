"""Tab through a deck's cards when more cards are in the deck than fit: the
focus goes card after card in the deck's order (each card, its Delete, then
its Edit), never leaves the stack before the last card, and the stack scrolls
so that the focused element shows."""

import desktop
from desktop import Failure, ancestors, wait_for

DECK = "Cell vocabulary"
CARDS = 5
# The deck's cards as the stack lists them, top to bottom.
ORDER = ["Organelle", "Drawing of a simple hand-held microscope", "Cell theory", "Prokaryotic cell",
         "Eukaryotic cell"]


def card_of(d, element):
    """The front a card shows (its text, or its picture's name), read from
    the card that holds the element (or is it)."""
    for holder in [element] + ancestors(element):
        if holder.name == "Front of card":
            for e in d.find_all(root=holder):
                if e.role in ("label", "image") and e.name and "marked as" not in e.name:
                    return e.name
            return ""
    return None


def sight(d, button, window):
    """The stack's visible part: the view holding the items view, the first
    of a card's holders taller than the window."""
    _, _, _, height = d.window_geometry(window)
    holders = ancestors(button)
    for i, holder in enumerate(holders):
        if holder.extents()[3] > height:
            return holders[i + 1]
    raise Failure("no items view taller than the window holds %r" % button)


def inside(rect, frame):
    x, y, w, h = rect
    fx, fy, fw, fh = frame
    return fx <= x and fy <= y and x + w <= fx + fw and y + h <= fy + fh


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    # A low window: the deck shows fewer cards than it holds.
    main_window = d.main_window()
    d.x("xdotool", "windowsize", main_window, "1100", "560")
    wait_for("the window to take its size", lambda: d.window_geometry(main_window)[3] <= 600, 10)
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    d.click_element(d.find("Deck title " + DECK, role="frame", timeout=30))
    d.find("%d cards" % CARDS, timeout=30)
    buttons = d.find_all("Delete card", role="push button")
    stack = sight(d, buttons[0], main_window)
    shown = [e for e in buttons if inside(e.extents(), stack.extents())]
    if len(shown) >= CARDS:
        raise Failure("all %d cards fit in %r: the test needs a longer deck" % (len(shown), stack.extents()))

    # Tab from where the click left the focus to the first card (round the
    # window's other stops, if need be).
    for _ in range(60):
        focus = d.focused()
        if focus is not None and focus.name == "Front of card":
            break
        d.key("Tab")
        wait_for("the focus to move", lambda: d.focused() is not focus, 10)
    visited = []
    focus = d.wait_for_focus(name="Front of card")
    for step in range(4 * CARDS):
        card = card_of(d, focus)
        if card is None:
            break
        if not inside(focus.extents(), stack.extents()):
            d.screenshot("focus-out-of-sight")
            raise Failure("step %d: %r of card %r at %r is out of the stack's sight %r"
                          % (step, focus.name, card, focus.extents(), stack.extents()))
        visited.append((card, focus.name))
        before = focus.accessible
        d.key("Tab")
        focus = wait_for("the focus to move on from step %d" % step,
                         lambda: (lambda f: f if f is not None and (f.accessible != before or card_of(d, f) != card)
                                  else None)(d.focused()), 10)
    # The stops grouped by card: every card once, in the deck's order, each
    # with the same stops.
    groups = []
    for card, name in visited:
        if not groups or groups[-1][0] != card:
            groups.append((card, []))
        groups[-1][1].append(name)
    cards = [card for card, _ in groups]
    if len(cards) != CARDS or len(set(cards)) != CARDS:
        d.screenshot("tab-order")
        raise Failure("Tab went through the cards as %r" % visited)
    if any(stops != groups[0][1] for _, stops in groups):
        raise Failure("the cards' stops differ: %r" % groups)
    if cards != ORDER:
        raise Failure("the cards came in the order %r, not the deck's %r" % (cards, ORDER))

if __name__ == "__main__":
    desktop.run(main, "tab_goes_through_the_card_stack")
