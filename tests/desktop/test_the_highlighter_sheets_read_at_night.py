"""At night, from the highlight popover of a book without flashcard decks
(a real double click on a word of the page): "Create Flashcard" shows its
card named for a screen reader, with the whole hint inside it; the gear's
Manage Highlighters and its add and remove sheets lie on the night's dark
ground and their texts read on it (4.5:1); the remove sheet's merge
pop-up is named "Merge into"."""

import desktop
from desktop import Failure, wait_for
from contrast import Screen
from reading_mode import Check, inside, new_window

WORD = (477, 157)
HINT = "Go to your flashcards panel to create a new deck!"


def check_sheet(d, check, sheet, where, texts):
    """The sheet's ground at its lower left corner, and its own texts."""
    frame = d.window_geometry(sheet)
    d.screenshot(where.replace(" ", "-"))
    screen = Screen(d)
    check.ground(screen, where, (frame[0] + 3, frame[1] + frame[3] - 3))
    shown = [e for e in d.find_all(role="label") + d.find_all(role="check box")
             if inside(e.extents(), frame) and any(e.name.startswith(t) for t in texts)]
    if len(shown) < len(texts):
        check.problems.append("%s: of %r only %r show" % (where, texts, [e.name for e in shown]))
    check.texts(screen, where, shown)


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book("Statistics for Everyday Decisions")
    d.set_reading_mode(aa, "Night")
    check = Check(d, "Night")
    main_id = d.main_window()
    x, y = d.windows()[main_id][:2]
    d.x("xdotool", "mousemove", "--sync", str(x + WORD[0]), str(y + WORD[1]), "click", "--repeat", "2", "1")

    d.click_element(d.find("Create Flashcard", role="push button", timeout=20))
    card = d.find("Create Flashcard", role="dialog", timeout=20)
    hint = d.find(HINT, role="push button", timeout=20)
    if not inside(hint.extents(), card.extents()):
        check.problems.append("the hint %s does not lie inside its card %s" % (hint.extents(), card.extents()))

    before = set(d.windows())
    d.click_element(d.find("Manage Highlighters", role="push button", timeout=20))
    d.click_element(d.find("Add New Highlighter", role="push button", timeout=20))
    d.find("Save", role="push button", timeout=20)
    popup_and_sheet = wait_for("the add sheet", lambda: (lambda new: new if len(new) >= 2 else None)(
        [w for w in d.windows() if w not in before]), 20)
    sheet = max(popup_and_sheet, key=lambda w: d.window_geometry(w)[1])
    check_sheet(d, check, sheet, "add sheet", ["Public", "Private Highlighters can only be seen by you."])
    cancel = [b for b in d.find_all("Cancel", role="push button")
              if inside(b.extents(), d.window_geometry(sheet))]
    d.click_element(cancel[0])
    wait_for("the add sheet to close", lambda: sheet not in d.windows(), 20)

    before = set(d.windows())
    d.click_element(d.find_all("Remove", role="push button")[-1])
    d.find(role="label", pattern="^Permanently delete", timeout=20)
    sheet = new_window(d, before, "the remove sheet")
    d.click_element(d.find("Merge", timeout=20))
    pop_up = d.find(role="combo box", timeout=20)
    if pop_up.name != "Merge into":
        check.problems.append("the merge pop-up is named %r" % pop_up.name)
    check_sheet(d, check, sheet, "remove sheet", ["Merge into"])
    if check.problems:
        raise Failure("the highlighter sheets at night:\n" + "\n".join(check.problems))
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_highlighter_sheets_read_at_night")
