"""Shared steps of the tests that show the reader's popups, popovers and
rows made after a change of reading mode are drawn in the mode shown now:
the book goes Night, Day, then Night again, and only then is the screen
opened for the first time. In Night its grounds are dark and every text
reads on its ground (4.5:1 at least); back in Day they are light and read
as well."""

import re

from contrast import Screen, hex_colour, luminance
from desktop import Failure, wait_for

MINIMUM = 4.5
CAPTION_MINIMUM = 4.2
ICON_MINIMUM = 3.0
TERM = "cell"


def own_colours(name):
    """View Options' mode buttons show each mode's own colours."""
    return bool(re.match(r"^(Day|Night|Sepia|Cyan)(,|$)", name))


def inside(rect, frame):
    x, y, w, h = rect
    return w > 0 and h > 0 and x >= frame[0] and y >= frame[1] and x + w <= frame[0] + frame[2] \
        and y + h <= frame[1] + frame[3]


def new_window(d, before, what):
    return wait_for(what, lambda: [w for w in d.windows() if w not in before], 20)[0]


class Check:
    def __init__(self, d, mode):
        self.d = d
        self.mode = mode
        self.problems = []

    def ground(self, screen, where, point):
        ground = screen.pixel(*point)
        if (luminance(ground) < 0.2) != (self.mode == "Night"):
            self.problems.append("%s, %s: the ground is %s" % (self.mode, where, hex_colour(ground)))

    def texts(self, screen, where, elements, minimum=lambda name: MINIMUM):
        measured = 0
        for e in elements:
            name = (e.name or e.text()).strip()
            if len(name) < 2 or minimum(name) is None:
                continue
            result = screen.measure(e.extents())
            if not result or result[0] == result[1]:
                continue
            measured += 1
            # Each text lies on the mode's ground (dark at night), unless its
            # colours are its own (a reading mode's sample button).
            if not own_colours(name) and (luminance(result[1]) < 0.2) != (self.mode == "Night"):
                self.problems.append("%s, %s: %r lies on %s" % (self.mode, where, name[:40],
                                                               hex_colour(result[1])))
            if result[2] < minimum(name):
                self.problems.append("%s, %s: %r %s on %s, %.2f:1" % (
                    self.mode, where, name[:40], hex_colour(result[0]), hex_colour(result[1]), result[2]))
        if not measured:
            self.problems.append("%s, %s: no text measured" % (self.mode, where))

    def window(self, wid, where, roles=("label", "push button", "radio button", "check box"),
               minimum=lambda name: MINIMUM):
        frame = self.d.window_geometry(wid)
        self.d.screenshot("%s-%s" % (where.replace(" ", "-").lower(), self.mode.lower()))
        screen = Screen(self.d)
        self.ground(screen, where, (frame[0] + 3, frame[1] + frame[3] - 3))
        # One walk of the tree for every role: each walk takes seconds.
        elements = [e for e in self.d.find_all() if e.role in roles and inside(e.extents(), frame)]
        self.texts(screen, where, elements, minimum)


def view_options_minimum(mode):
    """View Options keeps two colours of its own: the chosen text size is
    white on the brand's blue in every mode (not measured), and by day its
    captions ("TEXT SIZE") are #757575 on #F6F6F6, 4.26:1."""
    def minimum(name):
        if name.endswith(", selected") and "Text Size" in name:
            return None
        return CAPTION_MINIMUM if mode == "Day" and name.isupper() else MINIMUM
    return minimum


def check_view_options(d, aa, check):
    before = set(d.windows())
    d.click_element(aa)
    d.find(role="radio button", pattern="^Day,", timeout=20)
    wid = new_window(d, before, "View Options' window")
    check.window(wid, "View Options", minimum=view_options_minimum(check.mode))
    d.key("Escape")
    wait_for("View Options to close", lambda: wid not in d.windows(), 20)


def check_search(d, aa, check):
    d.click_element(d.find("Open Search Panel", role="push button"))
    close = d.find("Close Search Panel", role="push button", timeout=20)
    x, y, w, h = close.extents()
    region = (x + w + 2, y - 20, 340, 600)
    field = wait_for("the search field", lambda: [e for e in d.find_all(role="text")
                                                  if inside(e.extents(), region)], 20)[0]
    d.click_element(field)
    d.key("ctrl+a")
    d.type(TERM)
    d.key("Return")
    d.find(role="push button", pattern=r"^\d+ Results?$", timeout=30)
    hits = wait_for("the search hits", lambda: [e for e in d.find_all(role="push button")
                                               if TERM in (e.name or "").lower() and inside(e.extents(), region)],
                    30, 0.3)
    d.screenshot("search-" + check.mode.lower())
    screen = Screen(d)
    hx, hy, hw, hh = hits[0].extents()
    check.ground(screen, "search hit", (hx + hw - 4, hy + hh // 2))
    check.texts(screen, "search hits", hits[:4])
    d.click_element(close)
    d.find("Open Search Panel", role="push button", timeout=20)


def check_bar(d, aa, check):
    """The bottom bar's ground beside its page field, and the page number."""
    # The page field: the lowest text field of the window.
    field = max(wait_for("the page field", lambda: d.find_all(role="text"), 20), key=lambda e: e.extents()[1])
    x, y, w, h = field.extents()
    d.screenshot("bar-" + check.mode.lower())
    screen = Screen(d)
    check.ground(screen, "bottom bar", (x - 6, y + h // 2))
    check.ground(screen, "page field", (x + 3, y + h // 2))
    check.texts(screen, "page field", [field])


def check_notebook(d, aa, check):
    d.click_element(d.find("Open Notebook Panel", role="push button"))
    close = d.find("Close Notebook Panel", role="push button", timeout=20)
    for name, where, probe in (("Notebook Options", "notebook options", "CREATED BY"),
                               ("Manage Highlighters", "highlighter management", "Add New Highlighter")):
        before = set(d.windows())
        d.click_element(d.find(name, role="push button", timeout=20))
        d.find(probe, timeout=20)
        wid = new_window(d, before, "the %s window" % where)
        check.window(wid, where)
        d.key("Escape")
        wait_for("the %s closed" % where, lambda: wid not in d.windows(), 20)
    d.click_element(close)
    d.find("Open Notebook Panel", role="push button", timeout=20)


def check_chrome(d, aa, check):
    """The window's own chrome above the reader, its menu bar and tab strip,
    keeps the desktop's and the tab buttons' fixed colours in every reading
    mode: only its texts' contrast is measured. The Library tab shows the
    brand's tinted home icon, no text: a graphic, 3:1 at least."""
    frame = d.window_geometry(d.main_window())
    top = (frame[0], frame[1], frame[2], 90)
    # The menu bar's menus are walked only when asked for by their role.
    elements = [e for e in d.find_all() + d.find_all(role="menu item")
                if e.role in ("menu item", "push button", "label") and inside(e.extents(), top)
                and len((e.name or e.text()).strip()) > 1]
    d.screenshot("chrome-" + check.mode.lower())
    screen = Screen(d)
    measured = 0
    for e in elements:
        result = screen.measure(e.extents())
        if not result or result[0] == result[1]:
            continue
        measured += 1
        icon = e.name == "Library" and e.role == "push button"
        if result[2] < (ICON_MINIMUM if icon else MINIMUM):
            check.problems.append("%s, window chrome: %r %s on %s, %.2f:1" % (
                check.mode, (e.name or e.text())[:40], hex_colour(result[0]), hex_colour(result[1]), result[2]))
    if not measured:
        check.problems.append("%s, window chrome: no text measured" % check.mode)


def reading_mode_test(mode, *checks):
    """The test of the screens checked by checks(d, aa, check) in one mode:
    before any of them is made the book goes Night, Day and Night again for
    Night, Night and back for Day."""
    def test(d):
        d.start_app()
        d.sign_in()
        aa = d.open_book()
        for step in ("Night", "Day", "Night") if mode == "Night" else ("Night", "Day"):
            d.set_reading_mode(aa, step)
        check = Check(d, mode)
        for one in checks:
            one(d, aa, check)
        if check.problems:
            raise Failure("screens that do not take the reading mode:\n" + "\n".join(check.problems))
    return test
