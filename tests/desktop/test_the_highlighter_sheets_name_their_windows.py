"""Manage Highlighters, opened by the gear of the highlight popover (a real
double click on a word of the page): its add sheet ("Add New Highlighter")
and its remove sheet (a row's "Remove") are windows of their own to the
window manager, and each carries the popup's title, "Manage Highlighters",
rather than the program's file name."""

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
    d.screenshot("add")
    cancel = [b for b in d.find_all("Cancel", role="push button")
              if b.extents()[1] < d.window_geometry(popup[0])[1] + d.window_geometry(add)[3]]
    d.click_element(cancel[0])
    wait_for("the add sheet to close", lambda: add not in d.windows(), 20)

    remove = sheet_window(d, before, d.find_all("Remove", role="push button")[-1])
    d.find(role="label", pattern="^Permanently delete", timeout=20)
    if window_name(d, remove) != TITLE:
        problems.append("the remove sheet's window is named %r" % window_name(d, remove))
    d.screenshot("remove")
    if problems:
        raise Failure("the highlighter sheets:\n" + "\n".join(problems))
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_highlighter_sheets_name_their_windows")
