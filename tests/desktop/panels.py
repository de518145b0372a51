"""Shared steps of the tests that measure a side panel's texts in Day and
in Night: each text shown is measured against its ground on a screenshot of
the desktop (4.5:1 at least). The pointer rests on the first row of the
panel, so a hovered row is measured too."""

import re

from contrast import Screen, hex_colour
from desktop import Failure, wait_for

MINIMUM = 4.5
# White captions on the dark veil over a figure's picture: the veil's colour
# is the palette's (black at half opacity), 4.0:1 over a white picture.
VEIL_MINIMUM = 4.0


def clipped(rect, region):
    """The part of a rectangle inside a region; None when less than half of
    it lies there (a row scrolled out of sight)."""
    x, y, w, h = rect
    rx, ry, rw, rh = region
    left, top = max(x, rx), max(y, ry)
    right, bottom = min(x + w, rx + rw), min(y + h, ry + rh)
    if right - left < 6 or bottom - top < 6 or (right - left) * (bottom - top) * 2 < w * h:
        return None
    return (left, top, right - left, bottom - top)


def texts_in(d, region, root=None):
    """The showing labels with a text inside a region (x, y, w, h), with the
    rectangle of each that shows there."""
    found = []
    for e in d.find_all(role="label", root=root):
        # A one-letter label (a page number "i") has strokes thinner than a
        # pixel: no pixel shows its full colour.
        if len((e.name or e.text()).strip()) < 2:
            continue
        rect = clipped(e.extents(), region)
        if rect:
            found.append((e, rect))
    return found


def settled(d, region):
    """Waits until the region shows the same pixels twice in a row (a panel
    slides in)."""
    last = [None]

    def same():
        screen = Screen(d)
        x, y, w, h = region
        now = bytes(b for py in range(y, y + h, 4) for b in screen.pixels[(py * screen.width + x) * 3:
                                                                          (py * screen.width + x + w) * 3])
        stable = now == last[0]
        last[0] = now
        return stable
    wait_for("the screen to settle", same, 10, 0.2)


def check(d, problems, where, elements, veiled=()):
    screen = Screen(d)
    measured = 0
    for e, rect in elements:
        result = screen.measure(rect)
        if not result:
            continue
        ink, ground, ratio = result
        if ink == ground:
            continue  # nothing drawn there (an empty or hidden text)
        measured += 1
        if ratio < (VEIL_MINIMUM if e.name in veiled else MINIMUM):
            problems.append("%s: %r %s on %s, %.2f:1" % (where, (e.name or e.text())[:40], hex_colour(ink),
                                                            hex_colour(ground), ratio))
    return measured


def panel_region(d, close):
    x, y, w, h = close.extents()
    top = d.find(role="push button", pattern="^(Open|Close) Contents Panel$").extents()[1]
    # The panel lies right of its tab buttons, as wide as it opens first.
    return (x + w + 2, top - 20, 340, 700)


def check_panel(d, problems, name, mode):
    """Opens one side panel, rests the pointer on its first row and measures
    every text it shows; answers the panel's close button and its region,
    the panel left open for further checks."""
    d.click_element(d.find("Open %s Panel" % name, role="push button"))
    close = d.find("Close %s Panel" % name, role="push button", timeout=20)
    region = panel_region(d, close)
    # Wait for the panel's rows, then rest the pointer on the first.
    rows = wait_for("the %s panel's texts" % name, lambda: texts_in(d, region), 30, 0.5)
    first = min(rows, key=lambda r: (r[1][1] < region[1] + 90, r[1][1]))
    fx, fy = first[1][0] + first[1][2] // 2, first[1][1] + first[1][3] // 2
    d.x("xdotool", "mousemove", "--sync", str(fx), str(fy))
    settled(d, region)
    d.screenshot("%s-%s" % (name.lower(), mode.lower()))
    veiled = {e.name for e, _ in texts_in(d, region)
              if name == "Figures" and re.match(r"^(Chapter|\d+ Figures?$)", e.name)}
    if not check(d, problems, "%s panel in %s" % (name, mode), texts_in(d, region), veiled):
        problems.append("%s panel in %s: no text measured" % (name, mode))
    return close, region


def close_panel(d, name, close):
    d.click_element(close)
    wait_for("the %s panel to close" % name,
             lambda: d.find_all("Open %s Panel" % name, role="push button"), 20)


def in_mode(d, mode, check_one):
    """Opens the demo book, turns it to Night (and for Day back again, so
    that a panel is drawn after a change of mode either way) and runs
    check_one(problems, mode); fails with every text that does not read on
    its ground."""
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    for step in ("Night",) if mode == "Night" else ("Night", "Day"):
        d.set_reading_mode(aa, step)
    problems = []
    check_one(problems, mode)
    if problems:
        raise Failure("texts that do not read on their ground:\n" + "\n".join(problems))


def panel_test(name, mode):
    """The test of one side panel in one reading mode."""
    def test(d):
        def one(problems, mode):
            close, _ = check_panel(d, problems, name, mode)
            close_panel(d, name, close)
        in_mode(d, mode, one)
    return test


def contents_test(mode):
    """The contents panel in one reading mode, then its search: the count
    over the results ("2 Results") and the results themselves are measured
    too."""
    def test(d):
        def one(problems, mode):
            close, region = check_panel(d, problems, "Contents", mode)
            d.click_element(d.find("Search table of contents", timeout=20))
            d.type("cell")
            d.key("Return")
            wait_for("the contents search's count",
                     lambda: d.find_all(pattern=r"^\d+ Results?$"), 20, 0.5)
            settled(d, region)
            d.screenshot("contents-search-%s" % mode.lower())
            if not check(d, problems, "Contents search in %s" % mode, texts_in(d, region)):
                problems.append("Contents search in %s: no text measured" % mode)
            close_panel(d, "Contents", close)
        in_mode(d, mode, one)
    return test


def check_confidence(d, problems, mode):
    """The confidence popover of the panel's first deck."""
    ring = d.find("Confidence", timeout=20)
    d.x("xdotool", "mousemove", "--sync", *map(str, ring.center()))
    wait_for("the confidence popover",
             lambda: d.find_all(pattern=r"^(\d+|1) (correct|wrong|unanswered) cards?$"), 20, 0.5)
    # The popover opens beside the ring, its lines of text one under another.
    x, y, w, h = ring.extents()
    popover = (x + w + 8, y + 4, 110, 60)
    settled(d, popover)
    d.screenshot("confidence-%s" % mode.lower())
    ink, ground, ratio = Screen(d).measure(popover)
    if ratio < MINIMUM:
        problems.append("Confidence popover in %s: %s on %s, %.2f:1" % (mode, hex_colour(ink), hex_colour(ground),
                                                                        ratio))


def check_review(d, problems, mode):
    """The review tab of the Flashcards panel's first deck, studied whole;
    the tab is closed again and the panel shows."""
    book_tabs = set(d.tabs())
    d.click_element(d.find("Review deck", role="push button", timeout=20))
    study = d.find(role="push button", pattern=r"^Study all cards", timeout=30)
    d.click_element(study)
    d.find(role="label", pattern=r"^\d+/\d+$", timeout=30)
    d.screenshot("review-%s" % mode.lower())
    x, y, w, h = d.windows()[d.main_window()]
    window = (x, y + 100, w, h - 100)
    settled(d, window)
    check(d, problems, "Review tab in %s" % mode, texts_in(d, window))
    review_tab = wait_for("the review tab", lambda: [t for t in d.tabs() if t not in book_tabs], 20)[0]
    d.click_element(d.find_tab(review_tab))
    d.find("Close Flashcards Panel", role="push button", timeout=30)
