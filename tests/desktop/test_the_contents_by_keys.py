"""The contents panel by keys, as a screen reader follows it: its rows are
named list items, Down and Up move between them (and stop at the ends),
Return goes to the entry, Right opens the level under an entry with
sub-entries, whose back button is named, and Left inside it goes back to
the row that opened it. View Options is a dialog whose
text size reads the size shown."""

import desktop
from desktop import Failure, wait_for


def moved_on(d, before):
    now = d.focused()
    return now is not None and (before is None or now.name != before.name)


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    aa = d.open_book()

    d.click_element(d.find("Open Contents Panel", role="push button"))
    # From the panel's button the focus goes along the tab's buttons, the
    # page, its bar and the tab bar to the panel's title and rows (about 20
    # stops).
    for _ in range(40):
        f = d.focused()
        if f is not None and f.role == "list item":
            break
        d.key("Tab")
        wait_for("the focus to move on", lambda: moved_on(d, f), 10)
    first = d.wait_for_focus("list item", pattern=r"Preface")
    d.key("Up")
    d.wait_for_focus("list item", first.name)
    d.key("Down")
    second = d.wait_for_focus("list item", pattern=r"Chapter 1")
    if second.extents()[1] <= first.extents()[1]:
        raise Failure("Down went up: %r then %r" % (first.extents(), second.extents()))
    d.key("Up")
    d.wait_for_focus("list item", first.name)
    before = d.log_size()
    d.key("Return")
    d.wait_for_log(r"didNavigate to page", timeout=20, after=before)

    for _ in range(3):
        d.key("Down")
    chapter = d.wait_for_focus("list item", pattern=r"Chapter 3")
    d.key("Right")
    d.wait_for_focus("push button", "Back to Contents")
    # Inside the level, Left goes back up with the focus on the row that
    # opened it.
    for _ in range(3):
        f = d.focused()
        if f is not None and f.role == "list item":
            break
        d.key("Tab")
        wait_for("the focus to move on", lambda: moved_on(d, f), 10)
    inside = d.wait_for_focus("list item", pattern=r"Go to Chapter 3")
    d.key("Down")
    wait_for("the focus to move on", lambda: moved_on(d, inside), 10)
    d.key("Left")
    d.wait_for_focus("list item", chapter.name)
    wait_for("the level to close", lambda: not d.find_all("Back to Contents", role="push button"), 10)

    d.click_element(aa)
    d.find("View Options", role="dialog", timeout=20)
    d.find("Smallest Text Size, selected", role="radio button", timeout=10)
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_contents_by_keys")
