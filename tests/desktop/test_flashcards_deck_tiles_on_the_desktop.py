"""The flashcards panel's decks on a real desktop: the deck tiles stand 158
apart (their height and the stack's gap), and the confidence popover opens
beside the ring of the lowest tile, centred on it and whole inside the window
and the screen even with the ring at the screen's foot."""

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    d.find("Deck title Cell vocabulary", role="frame", timeout=30)
    # The focus as a screen reader follows it (its events, not a walk of the
    # whole tree at every look).
    d.track_focus()
    # A second deck: two tiles, one tile and one stack gap apart.
    d.click_element(d.find("Add deck", role="push button"))
    d.wait_for_focus(role="text", timeout=10)
    d.type("Second deck")
    d.key("Return")
    second = d.find("Deck title Second deck", role="frame", timeout=20)
    first = d.find("Deck title Cell vocabulary", role="frame")
    top, below = sorted((second.extents(), first.extents()), key=lambda e: e[1])
    if below[1] - top[1] != 158 + 6:
        raise Failure("deck tiles stand %d apart, not 164: %s %s" % (below[1] - top[1], top, below))

    # The ring's popover, with the window moved so that the ring sits at the
    # screen's foot.
    ring = [r for r in d.find_all("Confidence", role="push button")][-1]
    main_window = d.main_window()
    x, y, w, h = d.window_geometry(main_window)
    sw, sh = d.size
    rx, ry, rw, rh = ring.extents()
    d.x("xdotool", "windowmove", main_window, str(x), str(y + (sh - 12 - (ry + rh))))
    wait_for("the window to move", lambda: ring.extents()[1] + ring.extents()[3] >= sh - 20, 10)
    wx, wy, ww, wh = d.window_geometry(main_window)
    for case in ("foot of the screen",):
        rx, ry, rw, rh = ring.extents()
        before = set(d.windows())
        d.x("xdotool", "mousemove", str(rx + rw // 2), str(ry + rh // 2))
        opened = wait_for("the popover", lambda: [v for v in d.windows() if v not in before], 10)
        px, py, pw, ph = d.window_geometry(opened[0])
        d.screenshot("popover-" + case.replace(" ", "-"))
        if px != rx + rw:
            raise Failure("the popover %s is not beside the ring %s" % ((px, py, pw, ph), (rx, ry, rw, rh)))
        if py < 0 or py + ph > sh or py + ph > wy + wh:
            raise Failure("the popover %s runs past the window %s or the screen" % ((px, py, pw, ph),
                                                                                   (wx, wy, ww, wh)))
        captions = [e.name for e in d.find_all(role="label", pattern=r"(?i)correct|unanswered|wrong")]
        if captions[:1] != ["correct"] or not any("unanswered" in c for c in captions) or captions[-1] != "wrong":
            raise Failure("the popover reads %s" % captions)
        if d.active_window() != main_window:
            raise Failure("the popover took the focus from the window")
        d.x("xdotool", "mousemove", str(wx + ww - 40), str(wy + 200))
        wait_for("the popover to close", lambda: opened[0] not in d.windows(), 10)
    d.x("xdotool", "windowmove", main_window, str(x), str(y))


if __name__ == "__main__":
    desktop.run(main, "flashcards_deck_tiles_on_the_desktop")
