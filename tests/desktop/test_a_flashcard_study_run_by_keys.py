"""A flashcard study run by keys alone, as a screen reader follows it: the
Flashcards panel's deck, "Review deck", the study choice, each card shown,
turned and marked, on to the restart menu and the summary. At every step the
focused element's role and name are read from the accessibility bus, and
the step is seen to have happened; Shift+Tab leaves each button it lands on,
"Shuffle deck and start over" too."""

import re

import desktop
from desktop import Failure, wait_for

BOOK = "Foundations of Cell Biology"
CARDS = 5


def reach(d, pattern, role="push button", back=False, presses=40):
    """Tab (Shift+Tab) until the focus is on the element so named; every stop
    on the way is named."""
    regex = re.compile(pattern)
    seen = []
    for _ in range(presses):
        f = d.focused()
        if f is not None and f.role == role and regex.search(f.name):
            return f
        f = d.tab_step(back)
        # A card's face is a text read by its words (it has no name).
        if f is None or not (f.name.strip() or f.role == "text" and f.text().strip()):
            raise Failure("on the way to %r the focus went to %r after %r" % (pattern, f, seen[-3:]))
        seen.append((f.role, f.name))
    raise Failure("%r never took the focus: %r" % (pattern, seen[-12:]))


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book(BOOK)
    alerts = d.listen("object:state-changed:showing")

    # The panel and its deck, by keys.
    d.wait_for_focus("document frame", BOOK)
    reach(d, r"^Open Flashcards Panel$", back=True)
    d.key("space")
    d.find("Close Flashcards Panel", role="push button", timeout=20)
    reach(d, r"^Deck title Cell vocabulary$", role="frame")
    reach(d, r"^Review deck$")
    # Shift+Tab goes back from the deck's own buttons, and on out of the
    # panel past its "Add deck".
    reach(d, r"^Delete deck$", back=True, presses=4)
    reach(d, r"^Add deck$", back=True, presses=4)
    reach(d, r"^Review deck$", presses=6)
    d.key("space")

    # The study choice, then the first card's front.
    d.wait_for_focus("push button", pattern=r"^Study all cards \(%d\)$" % CARDS, timeout=30)
    d.key("space")
    d.find(role="label", pattern=r"^1/%d$" % CARDS, timeout=30)
    alerts.wait_for("the alert \"Front of card shown\"",
                    lambda kind, role, name, detail: role == "alert" and name == "Front of card shown"
                    and detail == 1)
    for card in range(1, CARDS + 1):
        d.find(role="label", pattern=r"^%d/%d$" % (card, CARDS), timeout=20)
        if card == 1:
            # Turned, and marked: each mark tells its state.
            reach(d, r"^Show back of card$")
            d.key("space")
            alerts.wait_for("the alert \"Back of card shown\"",
                            lambda kind, role, name, detail: role == "alert" and name == "Back of card shown"
                            and detail == 1)
            reach(d, r"^Show front of card$", presses=6)
            reach(d, r"^I Know it, (not )?selected$")
            d.key("space")
            d.wait_for_focus("push button", "I Know it, selected")
            reach(d, r"^I Don't Know it, not selected$", back=True, presses=3)
            reach(d, r"^I Know it, selected$", presses=3)
        # On to the next card (after the last, the restart menu).
        reach(d, r"^Show (next card|summary menu)$")
        d.key("space")

    # The restart menu: Shift+Tab goes from button to button, none holds it.
    d.wait_for_focus("push button", "Done", timeout=20)
    shuffle = reach(d, r"^Shuffle( deck and start over)?$", back=True, presses=10)
    f = d.tab_step(True)
    if f is None or f.accessible == shuffle.accessible or not f.name.strip():
        raise Failure("Shift+Tab on \"Shuffle deck and start over\" went to %r" % f)
    reach(d, r"^Done$", presses=10)
    d.key("space")
    d.find(pattern=r"^Review Complete!$", timeout=20)
    d.wait_for_focus(pattern=r".")


if __name__ == "__main__":
    desktop.run(main, "a_flashcard_study_run_by_keys")
