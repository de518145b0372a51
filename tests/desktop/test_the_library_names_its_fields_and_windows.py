"""What a screen reader reads of the library: the main window is a frame;
the search field is named by its placeholder, its description names a key
of this desktop, and that key (Alt+Down) opens the recent searches; a
focused button leaves no unnamed element (its focus ring) in the tree; the
open "My Books" strip does not say it is collapsed."""

import desktop
from desktop import Failure, wait_for


def description(element):
    return element.accessible.get_description() or ""


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()

    windows = d.find_all(role="frame", pattern=r"^Reading Desk$")
    if not windows:
        raise Failure("the main window is no frame: %r" % d.find_all(pattern=r"^Reading Desk$"))

    field = d.find("Search library and downloaded titles", role="text", timeout=30)
    if "alt down arrow" not in description(field):
        raise Failure("the field's description names no key of this desktop: %r" % description(field))
    d.click_element(field)
    d.wait_for_focus("text", "Search library and downloaded titles")
    before = set(d.windows())
    d.key("alt+Down")
    # The recents menu is a window of its own under the field.
    menu = wait_for("the recent searches menu", lambda: [w for w in d.windows() if w not in before], 10)
    mx, my, mw, mh = d.windows()[menu[0]]
    fx, fy, fw, fh = field.extents()
    if abs(mx - fx) > 20 or abs(my - (fy + fh)) > 20:
        raise Failure("the recents menu at %r, the field at %r" % ((mx, my), (fx, fy, fw, fh)))
    d.key("Escape")

    # Tab to a toolkit button: its ring is drawn, but is no element.
    for _ in range(6):
        f = d.focused()
        if f is not None and f.name == "Update Library":
            break
        d.key("Tab")
        d.wait_for_focus()
    button = d.wait_for_focus("push button", "Update Library")
    x, y, w, h = button.extents()
    rings = [e for e in d.find_all(role="filler", name="")
             if abs(e.extents()[2] - w) <= 12 and abs(e.extents()[3] - h) <= 12
             and e.extents()[2] > w and abs(e.extents()[0] - x) <= 6]
    if rings:
        raise Failure("the focus ring of %r is an unnamed element: %r" % (button, rings))

    header = d.find("My Books", role="push button", timeout=10)
    if "Collapsed" in description(header):
        raise Failure("the open My Books strip says %r" % description(header))


if __name__ == "__main__":
    desktop.run(main, "the_library_names_its_fields_and_windows")
