"""A bookmark row's menu ("View in Book", "Delete Bookmark") is used by keys:
Return on the row opens it with the focus on its first row, the arrows walk
it, Escape closes it and Return chooses; it is in the accessibility tree and
covers the page under it with its ground."""

import contrast
import desktop
from desktop import Failure, ancestors, wait_for


def open_menu(d):
    # The bookmark's row, a list item named after its place.
    d.wait_for_focus("list item", pattern=r"^Preface")
    d.key("Return")
    return d.wait_for_focus("push button", "View in Book")


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    d.choose_from_menu("b", "Add Bookmark")
    d.click_element(d.find("Open Bookmarks Panel", role="push button"))
    d.find("Close Bookmarks Panel", role="push button")
    # The panel's list of bookmarks.
    for _ in range(8):
        f = d.focused()
        if f is not None and f.role == "list item":
            break
        d.key("Tab")
        d.wait_for_focus()
    first = open_menu(d)

    shown = d.find_all("View in Book", role="push button")
    if not shown:
        raise Failure("the bookmark menu is not in the accessibility tree")
    window = [a for a in ancestors(first) if a.role == "dialog"]
    if not window:
        raise Failure("the bookmark menu lies in no window of the tree: %r" % ancestors(first)[:6])
    rows = [first.extents(), d.find("Delete Bookmark", role="push button").extents()]
    screen = contrast.Screen(d)
    x, y, w, h = window[0].extents()
    ink = 0
    for py in range(y + 2, y + h - 2):
        for px in range(x + 2, x + w - 2):
            if any(rx - 2 <= px <= rx + rw + 2 and ry - 2 <= py <= ry + rh + 2 for rx, ry, rw, rh in rows):
                continue
            if max(screen.pixel(px, py)) < 110:
                ink += 1
    if ink > 20:
        d.screenshot("menu-without-ground")
        raise Failure("the page shows through the bookmark menu (%d dark pixels outside its rows)" % ink)

    d.key("Down")
    d.wait_for_focus("push button", "Delete Bookmark")
    d.key("Up")
    d.wait_for_focus("push button", "View in Book")
    d.key("Escape")
    wait_for("the menu to close", lambda: not d.find_all("View in Book", role="push button"), 10)

    open_menu(d)
    before = d.log_size()
    d.key("Return")
    wait_for("the menu to close", lambda: not d.find_all("View in Book", role="push button"), 10)
    d.wait_for_log(r"didNavigate to page", timeout=30, after=before)
    d.wait_for_focus()


if __name__ == "__main__":
    desktop.run(main, "the_bookmark_menu_by_keys")
