"""A bookmark row clicked keeps the keys, as a screen reader follows them:
the row is told as focused and Return on it opens its "Bookmarks Menu"; the
row's delete button, shown while the pointer is over the row, is named
"Delete Bookmark"."""

import desktop
from desktop import Failure, wait_for


def buttons_on_right_of(d, row):
    """The push buttons lying in the right half of the row."""
    rx, ry, rw, rh = row.extents()
    found = []
    for b in d.find_all(role="push button"):
        x, y, w, h = b.extents()
        if y >= ry and y + h <= ry + rh and x >= rx + rw // 2:
            found.append(b)
    return found


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    d.choose_from_menu("b", "Add Bookmark")
    d.click_element(d.find("Open Bookmarks Panel", role="push button"))
    d.find("Close Bookmarks Panel", role="push button")
    row = d.find(role="list item", pattern=r"^Preface", timeout=20)

    # The pointer over the row shows its delete button, named.
    x, y = row.center()
    d.x("xdotool", "mousemove", str(x), str(y))
    buttons = wait_for("the row's delete button to show", lambda: buttons_on_right_of(d, row), 10)
    if [b.name for b in buttons] != ["Delete Bookmark"]:
        raise Failure("the bookmark row's delete button is told as %r" % [b.name for b in buttons])

    d.click_element(row)
    d.wait_for_focus("list item", pattern=r"^Preface")
    d.key("Return")
    d.wait_for_focus("push button", "View in Book")
    d.find("Delete Bookmark", role="push button", timeout=10)
    d.key("Escape")
    wait_for("the menu to close", lambda: not d.find_all("View in Book", role="push button"), 10)


if __name__ == "__main__":
    desktop.run(main, "a_clicked_bookmark_row_takes_the_keys")
