"""A new flashcard on a real desktop: it takes the typing at once and shows
its front, below its Edit button, when it is saved."""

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

    # A new card takes the typing at once, and shows its front once saved.
    d.click_element(d.find("Deck title Cell vocabulary", role="frame"))
    add = d.find("Add card", role="push button", timeout=20)
    wait_for("the deck's cards", lambda: d.find_all("Front of card", role="frame"), 20)
    wait_for("Add card to be enabled", lambda: "enabled" in add.states(), 20)
    d.click_element(add)
    d.wait_for_focus(name="Front of card", timeout=10)
    d.type("Proton")
    d.key("Return")
    d.type("A positive particle")
    d.key("Return")
    label = d.find("Proton", role="label", timeout=20)
    lx, ly, lw, lh = label.extents()
    if lw <= 0 or lh <= 0:
        raise Failure("the new card's front has extents %s" % (label.extents(),))
    edits = sorted((e.extents() for e in d.find_all("Edit card", role="push button")), key=lambda e: e[1])
    if not edits or edits[0][1] > ly:
        raise Failure("the new card's Edit button %s is not above its text %s" % (edits[:1], label.extents()))
    d.screenshot("new-card-saved")



if __name__ == "__main__":
    desktop.run(main, "flashcards_new_card_on_the_desktop")
