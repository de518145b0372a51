"""The flashcards by keys alone keep the focus where the user is: the panel's
button tells that it closes the open panel, a deck made in the inline editor
takes the focus and is announced to a screen reader, and the deck's card
editor is walked by Tab and Shift-Tab; a saved card leaves the focus on
"Add card"."""

import re
import time

import desktop
from desktop import Failure


def reach(d, name=None, pattern=None, back=False, presses=30, role=None):
    """Tab (or Shift-Tab) until the focus is on the element named so."""
    regex = re.compile(pattern) if pattern else None
    for _ in range(presses):
        f = d.focused()
        if f is not None and (f.name == name or (regex and regex.search(f.name))) and role in (None, f.role):
            return f
        if back:
            d.shift_tab_released_first()
        else:
            d.key("Tab")
        time.sleep(0.2)
    raise Failure("%s never took the focus (it is on %r)" % (name or pattern, d.focused()))


def main(d):
    d.start_app()
    d.track_focus()
    alerts = d.listen("object:state-changed:showing")
    d.sign_in()
    d.wait_for_focus()
    reach(d, "Download Book")
    d.key("space")
    d.wait_for_focus("push button", "Continue Reading", timeout=60)
    before = d.log_size()
    d.key("Return")
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)

    reach(d, "Open Flashcards Panel", back=True)
    d.key("space")
    d.find("Close Flashcards Panel", role="push button", timeout=20)
    reach(d, "Add deck", presses=40)
    d.key("space")
    alerts.wait_for("the alert \"New deck added\"",
                    lambda kind, role, name, detail: role == "alert" and name == "New deck added" and detail == 1)
    d.wait_for_focus("text", "Type a deck name")
    d.type("Maps")
    d.key("Return")
    d.wait_for_focus(pattern=r"Maps")

    reach(d, "Add cards")
    d.key("space")
    d.wait_for_focus()
    reach(d, "Front of card", presses=40, role="text")
    d.type("North")
    d.key("Tab")
    d.wait_for_focus("text", "Back of card")
    d.type("Up")
    reach(d, "Save")
    d.key("space")
    d.find("1 card", timeout=20)
    # The saved card's editor is gone; the focus stays in the deck.
    d.wait_for_focus("push button", "Add card")


if __name__ == "__main__":
    desktop.run(main, "the_flashcards_keep_the_focus")
