"""A screen reader follows the focus through the library's strips: each card
that takes the focus is a list item of its own, named as its box is ("Book
card for …", "All Assignments"), or the card's button that is current, inside
that list item; the bus is told at every move, and the strip that holds the
card is named ("My Books", "Assignments")."""

import desktop
from desktop import Failure, ancestors, wait_for


def card_of(element):
    """The list item of the card that holds the focused element, or None."""
    for e in [element] + ancestors(element):
        if e.role == "list item":
            return e
    return None


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.wait_for_focus()
    cards = {}
    strips = set()
    last = None
    for _ in range(60):
        d.key("Tab")
        # Settled: outside the cards, or on a card or one of its buttons.
        try:
            f = wait_for("the focus after Tab", lambda: (lambda e: e is not None and (
                card_of(e) is None or e.role in ("list item", "push button")) and e)(d.focused()), 20)
        except Failure:
            raise Failure("after Tab the focus is on %r %r in %r; %r" % (d.focused(), d.focused().states(), [(a.role, a.name, a.extents()) for a in ancestors(d.focused())[:5]], d.focus_events.events[-6:]))
        if last is not None and f.accessible == last.accessible:
            continue
        last = f
        card = card_of(f)
        if card is None:
            if cards and "Assignments" in strips:
                break
            continue
        if not (card.name.startswith("Book card for ") or card.name == "All Assignments"):
            raise Failure("a focused card is named %r" % card.name)
        if f.role != "list item" and (f.role != "push button" or not f.name):
            raise Failure("the focus in %r is on %r" % (card.name, f))
        strip = [a.name for a in ancestors(card) if a.name in ("My Books", "Assignments")]
        if not strip:
            raise Failure("the card %r lies in no named strip: %r" % (card.name, ancestors(card)[:6]))
        strips.add(strip[0])
        cards.setdefault(strip[0], []).append((f.role, f.name, card.name))
    if "My Books" not in strips or "Assignments" not in strips:
        raise Failure("the focus reached the strips %r only: %r" % (strips, cards))
    if len({c for _, _, c in cards["My Books"]}) < 2:
        raise Failure("the focus did not move from card to card: %r" % cards["My Books"])
    if ("list item", "All Assignments", "All Assignments") not in cards["Assignments"]:
        raise Failure("the All Assignments card was not focused: %r" % cards["Assignments"])


if __name__ == "__main__":
    desktop.run(main, "the_library_cards_take_the_focus")
