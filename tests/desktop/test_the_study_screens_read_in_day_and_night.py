"""The study screens' popovers, windows and header buttons are drawn in the
book's reading mode: the figures' Sort Options popover, a figure viewer,
the decks header's "+", the card page's header buttons and its VIEW BY
CONFIDENCE chooser. In Night their grounds are dark, in Day light, and
their texts and icons read on them (at least 4.5:1), measured on a
screenshot of the desktop."""

import desktop
from contrast import Screen, hex_colour, luminance
from desktop import Failure, wait_for

MINIMUM = 4.5
# The header buttons' icons are the shipped grey by day (graphics: 3:1); at
# night they take the theme's icon tint and read as text does.
DAY_ICON_MINIMUM = 3.0
CARD_PAGE_BUTTONS = ("Back to decks", "VIEW BY CONFIDENCE", "Add card", "Review deck")


def set_mode(d, aa, mode):
    d.click_element(aa)
    d.click_element(d.find(role="radio button", pattern="^%s," % mode, timeout=20))
    wait_for("the %s mode" % mode, lambda: d.find_all(role="radio button", pattern="^%s, selected" % mode), 20)
    d.key("Escape")
    wait_for("View Options to close", lambda: not d.find_all(role="radio button", pattern="^Day,"), 20)


def inside(rect, frame):
    x, y, w, h = rect
    return x >= frame[0] and y >= frame[1] and x + w <= frame[0] + frame[2] and y + h <= frame[1] + frame[3]


def measure(screen, mode, where, elements, problems, minimum=MINIMUM):
    for e in elements:
        result = screen.measure(e.extents())
        if not result or result[0] == result[1]:
            problems.append("%s, %s: nothing drawn in %r" % (mode, where, (e.name or e.text())[:40]))
        elif result[2] < minimum:
            problems.append("%s, %s: %r %s on %s, %.2f:1" % (mode, where, (e.name or e.text())[:40],
                                                            hex_colour(result[0]), hex_colour(result[1]),
                                                            result[2]))


def check_ground(mode, where, ground, problems):
    if (luminance(ground) < 0.2) != (mode == "Night"):
        problems.append("%s, %s: the ground is %s" % (mode, where, hex_colour(ground)))


def new_window(d, what, before):
    return wait_for(what, lambda: [w for w in d.windows() if w not in before], 20)[0]


def check_figures(d, mode, problems):
    d.click_element(d.find("Open Figures Panel", role="push button"))
    close = d.find("Close Figures Panel", role="push button", timeout=20)
    # Sort Options: the popover of two rows beside its button.
    before = set(d.windows())
    d.click_element(d.find("Sort Options", role="push button", timeout=30))
    wid = new_window(d, "the Sort Options popover", before)
    rows = [d.find("Book Order (First to Last)", role="label", timeout=20),
            d.find("Book Order (Last to First)", role="label", timeout=20)]
    d.screenshot("sort-" + mode.lower())
    screen = Screen(d)
    x, y, w, h = rows[1].extents()
    check_ground(mode, "Sort Options popover", screen.pixel(x + w + 4, y + h // 2), problems)
    measure(screen, mode, "Sort Options popover", rows, problems)
    d.key("Escape")
    wait_for("the popover closed", lambda: wid not in d.windows(), 20)

    # A figure viewer from a chapter's figure tile.
    grid = d.find("Figures", role="filler", timeout=30)
    tiles = wait_for("the chapter tiles", lambda: [e for e in d.find_all(role="image", root=grid)
                                                  if e.name.startswith("Chapter ")], 30, 0.5)
    d.click_element(min(tiles, key=lambda e: (e.extents()[1], e.extents()[0])))
    opens = wait_for("the figure tiles", lambda: d.find_all("Open image in Figure Viewer", role="push button"),
                     30, 0.5)
    before = set(d.windows())
    d.click_element(opens[0])
    wid = new_window(d, "the figure viewer's window", before)
    frame = d.window_geometry(wid)
    view_in_book = d.find("View in Book navigates to the figure in the Book", role="push button", timeout=20)
    texts = wait_for("the viewer's caption", lambda: [e for e in d.find_all(role="label")
                                                      if len((e.name or e.text()).strip()) > 1
                                                      and inside(e.extents(), frame)], 20, 0.5)
    d.screenshot("viewer-" + mode.lower())
    screen = Screen(d)
    check_ground(mode, "figure viewer's caption", screen.pixel(frame[0] + 6, frame[1] + frame[3] - 8), problems)
    check_ground(mode, "figure viewer's header", screen.pixel(view_in_book.extents()[0] - 4,
                                                              view_in_book.center()[1]), problems)
    measure(screen, mode, "figure viewer", texts + [view_in_book], problems)
    measure(screen, mode, "figure viewer", [d.find("Zoom In", role="push button")], problems,
            MINIMUM if mode == "Night" else DAY_ICON_MINIMUM)
    d.key("ctrl+w")
    wait_for("the viewer closed", lambda: wid not in d.windows(), 20)
    d.click_element(close)
    wait_for("the figures panel to close", lambda: d.find_all("Open Figures Panel", role="push button"), 20)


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
        set_mode(d, aa, mode)
        check_figures(d, mode, problems)
        check_flashcards(d, mode, problems)
    if problems:
        raise Failure("the study screens:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "the_study_screens_read_in_day_and_night")
