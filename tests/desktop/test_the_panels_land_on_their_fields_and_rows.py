"""The contents and search panels by keys, as a screen reader follows them:
the contents panel lands in "Search table of contents"; its title is no Tab
stop (Shift+Tab from the field leaves the panel's header) and Tab from the
field goes to the first entry, told as that entry, never to the list's bare
scroll area. The search panel lands in "Search book", so what is typed at
once goes into the field, never to the panel's title."""

import desktop
from desktop import Failure, wait_for


def is_title(element, title):
    return element is not None and element.role in ("text", "label", "heading") and element.name == title


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()

    d.click_element(d.find("Open Contents Panel", role="push button"))
    field = d.wait_for_focus("text", "Search table of contents", timeout=20)
    row = d.tab_step()
    if row is None or row.role != "list item" or "Preface" not in row.name:
        raise Failure("Tab from the contents' field went to %r, not to the first entry" % row)
    back = d.tab_step(back=True)
    if back is None or back.accessible != field.accessible:
        raise Failure("Shift+Tab from the first entry went to %r, not to the field" % back)
    before = d.tab_step(back=True)
    if before is None or is_title(before, "Contents") or before.role == "filler":
        raise Failure("Shift+Tab from the contents' field went to %r" % before)

    d.click_element(d.find("Open Search Panel", role="push button"))
    search = d.wait_for_focus("text", "Search book", timeout=20)
    d.type("cell")
    wait_for("the typed word in the search field", lambda: search.text() == "cell", 10)
    now = d.focused()
    if is_title(now, "Search"):
        raise Failure("the search panel's title took the focus")


if __name__ == "__main__":
    desktop.run(main, "the_panels_land_on_their_fields_and_rows")
