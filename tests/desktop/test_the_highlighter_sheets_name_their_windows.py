"""Manage Highlighters, opened by the gear of the highlight popover (a real
double click on a word of the page): its add sheet ("Add New Highlighter")
and its remove sheet (a row's "Remove") are windows of their own to the
window manager, and each carries the popup's title, "Manage Highlighters",
rather than the program's file name. Each comes out below the popup's
title row, leaving the title and the close button in sight."""

import desktop
from desktop import Failure, wait_for

# A word of the first page ("introduces"), from the main window's corner.
WORD = (477, 157)
TITLE = "Manage Highlighters"


def window_name(d, wid):
    text = d.property(wid, "_NET_WM_NAME")
    return text.split("=", 1)[1].strip().strip('"') if "=" in text else ""


def sheet_window(d, before, button):
    """Clicks a button of the popup and answers the window its sheet opens."""
    d.click_element(button)
    return wait_for("the sheet's window", lambda: [w for w in d.windows() if w not in before], 20)[0]


def inside(extents, geometry):
    x, y, w, h = extents
    gx, gy, gw, gh = geometry
    return w > 0 and h > 0 and gx <= x and x + w <= gx + gw and gy <= y and y + h <= gy + gh


def at_rest(d, wid):
    """The sheet's frame once its slide has ended (two looks agree)."""
    seen = []

    def probe():
        seen.append(d.window_geometry(wid))
        return seen[-1] if len(seen) > 1 and seen[-1] == seen[-2] else None
    return wait_for("the sheet at rest", probe, 20)


def covered_title_parts(d, popup, sheet):
    """The popup's title row parts (its title, its close button) the sheet's
    frame rests over."""
    frame = at_rest(d, sheet)
    where = d.window_geometry(popup)
    parts = [e for e in d.find_all(TITLE, role="label") if inside(e.extents(), where)]
    parts += [e for e in d.find_all("Close", role="push button") if inside(e.extents(), where)]
    if not parts:
        raise Failure("the popup's title row is not found")
    return ["%s %r at %s under the sheet at %s" % (e.role, e.name, e.extents(), frame)
            for e in parts if e.extents()[1] + e.extents()[3] > frame[1]]


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    main_id = d.main_window()
    x, y = d.windows()[main_id][:2]
    d.x("xdotool", "mousemove", "--sync", str(x + WORD[0]), str(y + WORD[1]), "click", "--repeat", "2", "1")
    d.click_element(d.find("Manage Highlighters", role="push button", timeout=20))
    d.find("Add New Highlighter", role="push button", timeout=20)
    popup = wait_for("the popup's window", lambda: [w for w in d.windows() if window_name(d, w) == TITLE], 20)
    before = set(d.windows())

    problems = []
    add = sheet_window(d, before, d.find("Add New Highlighter", role="push button"))
    d.find("Save", role="push button", timeout=20)
    if window_name(d, add) != TITLE:
        problems.append("the add sheet's window is named %r" % window_name(d, add))
    problems += ["the add sheet covers " + c for c in covered_title_parts(d, popup[0], add)]
    d.screenshot("add")
    cancel = [b for b in d.find_all("Cancel", role="push button")
              if inside(b.extents(), d.window_geometry(add))]
    d.click_element(cancel[0])
    wait_for("the add sheet to close", lambda: add not in d.windows(), 20)

    remove = sheet_window(d, before, d.find_all("Remove", role="push button")[-1])
    d.find(role="label", pattern="^Permanently delete", timeout=20)
    if window_name(d, remove) != TITLE:
        problems.append("the remove sheet's window is named %r" % window_name(d, remove))
    problems += ["the remove sheet covers " + c for c in covered_title_parts(d, popup[0], remove)]
    d.screenshot("remove")
    if problems:
        raise Failure("the highlighter sheets:\n" + "\n".join(problems))
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_highlighter_sheets_name_their_windows")
