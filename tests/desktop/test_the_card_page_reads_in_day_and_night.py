"""The card page is drawn in the book's reading mode: the decks header's
"+", the card page's header buttons and its VIEW BY CONFIDENCE chooser. In
Night their grounds are dark, in Day light, and their texts and icons read
on them (at least 4.5:1), measured on a screenshot of the desktop."""

import desktop
from contrast import Screen, hex_colour
from desktop import Failure, wait_for
from study import DAY_ICON_MINIMUM, MINIMUM, check_ground, measure, new_window

CARD_PAGE_BUTTONS = ("Back to decks", "VIEW BY CONFIDENCE", "Add card", "Review deck")


def check_flashcards(d, mode, problems):
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    close = d.find("Close Flashcards Panel", role="push button", timeout=20)
    add_deck = d.find("Add deck", role="push button", timeout=20)
    wait_for("Add deck to be enabled", lambda: "enabled" in add_deck.states(), 20)
    d.click_element(d.find("Deck title Cell vocabulary", role="frame", timeout=30))
    wait_for("the deck's cards", lambda: d.find_all("Front of card", role="frame"), 30, 0.5)
    buttons = [d.find(name, role="push button", timeout=20) for name in CARD_PAGE_BUTTONS]
    wait_for("the card page's buttons to be enabled", lambda: all("enabled" in b.states() for b in buttons), 20)
    # The pointer rests away from the buttons (a hovered button is raised).
    d.x("xdotool", "mousemove", "--sync", "5", "5")
    d.screenshot("card-page-" + mode.lower())
    icons = MINIMUM if mode == "Night" else DAY_ICON_MINIMUM
    measure(Screen(d), mode, "card page header", buttons, problems, icons)

    # VIEW BY CONFIDENCE: a menu window below its button.
    before = set(d.windows())
    d.click_element(buttons[1])
    wid = new_window(d, "the confidence chooser", before)
    x, y, w, h = d.window_geometry(wid)
    d.x("xdotool", "mousemove", "--sync", "5", "5")
    d.screenshot("confidence-chooser-" + mode.lower())
    screen = Screen(d)
    # Its rows: the disabled title, then "All" and "Weak cards" (the chosen
    # row highlighted); each row's text is measured on its own ground.
    ink, ground, ratio = screen.measure((x + 30, y + h - 28, w - 40, 24))
    check_ground(mode, "confidence chooser", ground, problems)
    if ratio < MINIMUM:
        problems.append("%s, confidence chooser: %s on %s, %.2f:1" % (mode, hex_colour(ink), hex_colour(ground),
                                                                      ratio))
    d.key("Escape")
    wait_for("the chooser closed", lambda: wid not in d.windows(), 20)

    d.click_element(buttons[0])
    add_deck = d.find("Add deck", role="push button", timeout=20)
    wait_for("Add deck to be enabled", lambda: "enabled" in add_deck.states(), 20)
    d.x("xdotool", "mousemove", "--sync", "5", "5")
    d.screenshot("decks-" + mode.lower())
    measure(Screen(d), mode, "decks header", [add_deck], problems, icons)
    d.click_element(close)
    wait_for("the flashcards panel to close", lambda: d.find_all("Open Flashcards Panel", role="push button"), 20)


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    problems = []
    for mode in ("Night", "Day"):
        d.set_reading_mode(aa, mode)
        check_flashcards(d, mode, problems)
    if problems:
        raise Failure("the card page:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "the_card_page_reads_in_day_and_night")
