"""The print popup opens above the tool bar's Print button near the screen's
bottom; as print-history rows are added (three ranges printed through the
real print dialog to a PDF file) and the history is opened, it grows
upwards: its bottom edge stays at its button and the whole popup stays on
the screen, every time it opens."""

import desktop
from desktop import Failure, wait_for

RANGES = (("1", "2"), ("2", "3"), ("3", "4"))


def popup_window(d, main_id):
    found = [w for w in d.windows() if w != main_id]
    return found[0] if len(found) == 1 else None


def print_range(d, toolbar, first, last):
    """Types a range into the print popup and prints it through the
    platform's print dialog (to its PDF file, answering Yes to overwrite)."""
    for name, value in (("From page", first), ("To page", last)):
        field = d.find(name, role="text")
        d.click_element(field)
        d.key("ctrl+a")
        d.type(value)
    ours = wait_for("the popup's Print button", lambda: [
        b for b in d.find_all("Print", role="push button") if b.extents() != toolbar and "enabled" in b.states()], 20)
    d.click_element(ours[0])
    # The platform's dialog: its Print button is in the row of "Options >>".
    row = d.find("Options >>", role="push button", timeout=60).extents()[1]
    button = wait_for("the print dialog's Print button", lambda: [
        b for b in d.find_all("Print", role="push button") if b.extents()[1] == row], 20)
    d.click_element(button[0])

    def dialog_gone():
        overwrite = d.find_all("Yes", role="push button")
        if overwrite:
            d.click_element(overwrite[0])
            return False
        return not d.find_all("Options >>", role="push button")
    wait_for("the print dialog closed", dialog_gone, 60)
    d.find("Print Pages %s - %s again" % (first, last), role="push button", showing=False, timeout=60)


def grown_and_settled(d, wid, least):
    """The popup's frame once it is taller than least and the same twice in
    a row (its history opens in an animation)."""
    last = [None]

    def probe():
        now = d.window_geometry(wid)
        settled = now == last[0] and now[3] > least
        last[0] = now
        return now if settled else None
    return probe


def check_frame(d, wid, button, screen, when):
    x, y, w, h = d.window_geometry(wid)
    if y < 0 or x < 0 or x + w > screen[0] or y + h > screen[1]:
        raise Failure("the print popup %s leaves the %dx%d screen (%s)" % ((x, y, w, h), screen[0], screen[1], when))
    if y + h > button[1]:
        raise Failure("the print popup %s covers its button at y %d (%s)" % ((x, y, w, h), button[1], when))
    return (x, y, w, h)


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    main_id = d.main_window()
    toolbar = d.find("Print", role="push button").extents()
    d.key("ctrl+p")
    d.find("From page", role="text", timeout=30)
    wid = wait_for("the print popup's window", lambda: popup_window(d, main_id), 20)
    first = check_frame(d, wid, toolbar, d.size, "opened")
    if first[1] + first[3] < toolbar[1] - 40:
        raise Failure("the print popup %s does not open above its button %s" % (first, toolbar))
    for n, (a, b) in enumerate(RANGES):
        print_range(d, toolbar, a, b)
        if n == 0:
            d.click_element(d.find("Print History", timeout=10))
            d.find("Print Pages 1 - 2 again", role="push button", timeout=20)
        # The history grows by a row; wait until the popup has taken it.
        rows = n + 1 if n else 1
        wait_for("the popup grown to %d rows" % rows,
                 lambda: len([r for r in d.find_all(role="push button", pattern=r"^Print Pages ")]) == rows, 20)
        check_frame(d, wid, toolbar, d.size, "%d history rows" % rows)
    grown = wait_for("the popup grown by the history", grown_and_settled(d, wid, first[3] + 60), 20, 0.2)
    check_frame(d, wid, toolbar, d.size, "history open")
    if grown[1] + grown[3] != first[1] + first[3]:
        raise Failure("the print popup grew downwards: %s, then %s" % (first, grown))
    d.screenshot("grown")
    # Closed and opened again with its three rows, then the history opened.
    d.key("Escape")
    wait_for("the print popup closed", lambda: popup_window(d, main_id) is None, 20)
    d.key("ctrl+p")
    d.find("From page", role="text", timeout=30)
    wid = wait_for("the print popup's window again", lambda: popup_window(d, main_id), 20)
    again = check_frame(d, wid, toolbar, d.size, "opened again")
    d.click_element(d.find("Print History", timeout=10))
    regrown = wait_for("the popup grown again", grown_and_settled(d, wid, again[3] + 60), 20, 0.2)
    check_frame(d, wid, toolbar, d.size, "history open again")
    if regrown[1] + regrown[3] != again[1] + again[3]:
        raise Failure("the print popup grew downwards when opened again: %s, then %s" % (again, regrown))
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_print_history_stays_on_the_screen")
