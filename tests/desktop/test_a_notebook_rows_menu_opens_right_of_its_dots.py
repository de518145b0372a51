"""A highlight row's menu in the notebook, opened by a click on its dots
("Highlight Menu"), opens at the dots' right edge: the menu lies right of
them, with "View in Book" first, and takes the focus there."""

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    d.click_element(d.find("Open Notebook Panel", role="push button", timeout=20))
    d.find("Close Notebook Panel", role="push button", timeout=20)
    dots = d.find("Highlight Menu", role="push button", timeout=30)
    dx, dy, dw, dh = dots.extents()
    d.click_element(dots)
    view = d.find("View in Book", role="push button", timeout=20)
    wait_for("the menu to be laid out", lambda: view.extents()[2] > 0, 20)
    mx, my, mw, mh = view.extents()
    d.screenshot("notebook-row-menu")
    try:
        d.wait_for_focus("push button", "View in Book", timeout=20)
    except Failure:
        raise Failure("the menu opened by a click leaves the focus on %r" % d.focused())
    if mx < dx + dw // 2:
        raise Failure("the menu's first row starts at x=%d, left of the dots' middle (%d..%d)"
                      % (mx, dx, dx + dw))


if __name__ == "__main__":
    desktop.run(main, "a_notebook_rows_menu_opens_right_of_its_dots")
