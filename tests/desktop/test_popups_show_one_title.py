"""A popup that draws its own title row (View Options, Print) shows one title:
the window manager draws no frame with a second one, the window is still
named, it takes the keys, moves when its title row is dragged, and closes by
Escape and by its own close button."""

import re

import desktop
from desktop import Failure, wait_for


def new_window(d, before, what):
    opened = wait_for(what, lambda: [w for w in d.windows() if w not in before], 20)
    return opened[0]


def check_one_title(d, wid, what):
    hints = d.property(wid, "_MOTIF_WM_HINTS")
    # flags, functions, decorations, ...: decorations asked for and none.
    values = [int(v, 0) for v in re.findall(r"0x[0-9a-f]+|\d+", hints.split("=", 1)[-1])]
    if len(values) < 3 or not values[0] & 2 or values[2] != 0:
        raise Failure("%s asks the window manager for its frame: %s" % (what, hints.strip()))
    extents = d.property(wid, "_NET_FRAME_EXTENTS")
    if "=" in extents and set(re.findall(r"\d+", extents.split("=", 1)[1])) - {"0"}:
        raise Failure("%s has a window manager frame: %s" % (what, extents.strip()))
    name = d.property(wid, "_NET_WM_NAME")
    if '"' not in name or '""' in name:
        raise Failure("%s has no name for the window manager: %s" % (what, name.strip()))


def check_keys_inside(d, wid, what):
    wait_for("%s has the keys" % what, lambda: d.active_window() == wid, 10)


def check_drag(d, wid, what):
    x, y, w, h = d.windows()[wid]
    # The title row: 11 px below the window's top, away from the close button.
    d.x("xdotool", "mousemove", "--sync", str(x + w // 3), str(y + 11), "mousedown", "1")
    d.x("xdotool", "mousemove", "--sync", str(x + w // 3 + 30), str(y + 31))
    d.x("xdotool", "mousemove", "--sync", str(x + w // 3 + 60), str(y + 51), "mouseup", "1")
    moved = wait_for("%s moved by its title row" % what,
                     lambda: d.windows().get(wid) and d.windows()[wid][:2] != (x, y) and d.windows()[wid], 10)
    if abs(moved[0] - x - 60) > 4 or abs(moved[1] - y - 40) > 4:
        raise Failure("%s moved from %s to %s, not by the drag (60, 40)" % (what, (x, y), moved[:2]))


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    print_button = d.find("Print", role="push button").extents()

    before = set(d.windows())
    d.click_element(aa)
    wid = new_window(d, before, "the View Options window")
    d.screenshot("view-options-one-title")
    check_one_title(d, wid, "View Options")
    check_keys_inside(d, wid, "View Options")
    check_drag(d, wid, "View Options")
    d.key("Escape")
    wait_for("View Options closed by Escape", lambda: wid not in d.windows(), 10)

    before = set(d.windows())
    d.key("ctrl+p")
    wid = new_window(d, before, "the print window")
    check_one_title(d, wid, "Print")
    check_keys_inside(d, wid, "Print")
    x, y, w, h = d.windows()[wid]
    closes = [b for b in d.find_all("Close", role="push button")
              if x <= b.center()[0] <= x + w and y <= b.center()[1] <= y + 23]
    if not closes:
        raise Failure("the print window has no close button in its title row")
    d.screenshot("print-one-title")
    d.click_element(closes[0])
    wait_for("the print window closed by its close button", lambda: wid not in d.windows(), 10)
    if d.find("Print", role="push button").extents() != print_button:
        raise Failure("the tool bar moved")


if __name__ == "__main__":
    desktop.run(main, "popups_show_one_title")
