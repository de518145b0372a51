"""A deck opened by keys from the flashcards panel takes the focus: Tab to
the deck's tile, Return, and the focus lies on the deck's first card, not on
the page behind the panel."""

import desktop
from desktop import Failure, ancestors, wait_for

DECK = "Cell vocabulary"
FIRST = "Organelle"


def card_of(d, element):
    """The front a card shows, read from the card that holds the element."""
    for holder in [element] + ancestors(element):
        if holder.name == "Front of card":
            for e in d.find_all(root=holder):
                if e.role in ("label", "image") and e.name and "marked as" not in e.name:
                    return e.name
            return ""
    return None


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    d.find("Deck title " + DECK, role="frame", timeout=30)
    focus = d.focused()
    for _ in range(60):
        if focus is not None and focus.name == "Deck title " + DECK:
            break
        focus = d.tab_step()
    else:
        raise Failure("Tab never reached the deck (the focus is on %r)" % focus)
    d.key("Return")
    d.find("5 cards", timeout=30)
    try:
        focus = wait_for("the focus to go into the deck",
                         lambda: (lambda f: f if f is not None and card_of(d, f) is not None else None)(d.focused()),
                         20)
    except Failure:
        d.screenshot("deck-opened-by-keys")
        raise Failure("the opened deck has not the focus: it is on %r" % d.focused())
    if card_of(d, focus) != FIRST:
        d.screenshot("deck-opened-by-keys")
        raise Failure("the focus is on %r of the card %r, not on the first card %r"
                      % (focus.name, card_of(d, focus), FIRST))


if __name__ == "__main__":
    desktop.run(main, "a_deck_opened_by_keys_takes_the_focus")
