"""Every side panel, the flashcard review tab and the popovers read in Day
and in Night: each text shown is measured against its ground on a
screenshot of the desktop (4.5:1 at least). The pointer rests on the first
row of each panel, so a hovered row is measured too."""

import desktop
from contrast import Screen, hex_colour
from desktop import Failure, wait_for

PANELS = ("Contents", "Search", "Bookmarks", "Notebook", "Figures", "Flashcards")
MINIMUM = 4.5


def texts_in(d, region, root=None):
    """The showing elements with a text inside a region (x, y, w, h)."""
    rx, ry, rw, rh = region
    found = []
    for e in d.find_all(role="label", root=root):
        if not (e.name or e.text()).strip():
            continue
        x, y, w, h = e.extents()
        if w < 6 or h < 6 or x < rx or y < ry or x + w > rx + rw + 2 or y + h > ry + rh + 2:
            continue
        found.append(e)
    return found


def check(d, problems, where, elements):
    screen = Screen(d)
    measured = 0
    for e in elements:
        result = screen.measure(e.extents())
        if not result:
            continue
        ink, ground, ratio = result
        if ink == ground:
            continue  # nothing drawn there (an empty or hidden text)
        measured += 1
        if ratio < MINIMUM:
            problems.append("%s: %r %s on %s, %.2f:1" % (where, (e.name or e.text())[:40], hex_colour(ink),
                                                            hex_colour(ground), ratio))
    return measured


def set_mode(d, aa, mode):
    d.click_element(aa)
    button = d.find(role="radio button", pattern="^%s," % mode, timeout=20)
    d.click_element(button)
    wait_for("the %s mode" % mode, lambda: d.find_all(role="radio button", pattern="^%s, selected" % mode), 20)
    d.key("Escape")
    wait_for("View Options to close", lambda: not d.find_all(role="radio button", pattern="^Day,"), 20)


def panel_region(d, close):
    x, y, w, h = close.extents()
    top = d.find(role="push button", pattern="^(Open|Close) Contents Panel$").extents()[1]
    # The panel lies right of its tab buttons, as wide as it opens first.
    return (x + w, top - 20, 350, 760)


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    problems = []
    for mode in ("Night", "Day"):
        set_mode(d, aa, mode)
        for name in PANELS:
            d.click_element(d.find("Open %s Panel" % name, role="push button"))
            close = d.find("Close %s Panel" % name, role="push button", timeout=20)
            region = panel_region(d, close)
            # Wait for the panel's rows, then rest the pointer on the first.
            rows = wait_for("the %s panel's texts" % name, lambda: texts_in(d, region), 30, 0.5)
            first = min(rows, key=lambda e: (e.extents()[1] < region[1] + 90, e.extents()[1]))
            fx, fy = first.center()
            d.x("xdotool", "mousemove", "--sync", str(fx), str(fy))
            d.screenshot("%s-%s" % (name.lower(), mode.lower()))
            if not check(d, problems, "%s panel in %s" % (name, mode), texts_in(d, region)):
                problems.append("%s panel in %s: no text measured" % (name, mode))
            if name == "Flashcards":
                check_flashcards(d, problems, mode, region)
            d.click_element(close)
            wait_for("the %s panel to close" % name,
                     lambda: d.find_all("Open %s Panel" % name, role="push button"), 20)
    if problems:
        raise Failure("texts that do not read on their ground:\n" + "\n".join(problems))


def check_flashcards(d, problems, mode, region):
    """The confidence popover of a deck, then the deck's review tab."""
    ring = d.find("Confidence", timeout=20)
    d.x("xdotool", "mousemove", "--sync", *map(str, ring.center()))
    shown = wait_for("the confidence popover",
                     lambda: d.find_all(pattern=r"^(\d+|1) (correct|wrong|unanswered) cards?$"), 20, 0.5)
    d.screenshot("confidence-%s" % mode.lower())
    check(d, problems, "Confidence popover in %s" % mode, shown)
    review = d.find("Review deck", role="push button", timeout=20)
    d.click_element(review)
    flip = d.find("Flip", timeout=30)
    window = d.find_all(role="frame")
    d.screenshot("review-%s" % mode.lower())
    x, y, w, h = flip.extents()
    check(d, problems, "Review tab in %s" % mode, texts_in(d, (0, 100, 1440, 800)))
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "every_panel_reads_in_day_and_night")
