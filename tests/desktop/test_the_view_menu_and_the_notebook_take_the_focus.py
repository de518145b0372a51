"""In the library, F10 and Right walk the menus by their first enabled
items, and a menu whose items are all disabled ("Go") is told by its title,
not by the library's button the last menu gave the focus back to. Right
after a book opens, Alt+V opens the View menu on its first item,
"Table of Contents" (the book's chapters are there by then); and the
Notebook panel, opened again by its button after it was closed, takes the
focus where it took it the first time (its search field), and a screen
reader is told so; the button does not keep it."""

import desktop
from desktop import Failure


def search_field(d, what):
    try:
        return d.wait_for_focus(pattern=r"^Search Notebook$", timeout=20)
    except Failure:
        raise Failure("%s: the focus is on %r, not the notebook's search field" % (what, d.focused()))


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.key("F10")
    d.wait_for_focus("menu item", "About Reading Desk")
    for first in ("Open...", "Find", "Update Book List", "Hide Tab Bar", "Go"):
        d.key("Right")
        try:
            d.wait_for_focus("menu item", first)
        except Failure:
            raise Failure("Right along the library's menus: %r, not %r" % (d.focused(), first))
    d.key("Escape")
    d.key("Escape")
    d.open_book()
    d.wait_for_focus("document frame", timeout=30)
    d.key("alt+v")
    d.wait_for_focus("menu item", "Table of Contents")
    d.key("Down")
    d.wait_for_focus("menu item", "Show Table of Contents")
    d.key("Escape")
    d.wait_for_focus("menu item", "View")
    d.key("Escape")
    d.wait_for_focus("document frame", timeout=20)
    for opening in ("first", "second"):
        d.click_element(d.find("Open Notebook Panel", role="push button", timeout=20))
        d.find("Close Notebook Panel", role="push button", timeout=20)
        search_field(d, "the %s opening" % opening)
        if opening == "first":
            d.click_element(d.find("Close Notebook Panel", role="push button", timeout=20))


if __name__ == "__main__":
    desktop.run(main, "the_view_menu_and_the_notebook_take_the_focus")
