"""An assignment's summary page (its ring, "Readings Complete", the titles,
the readings and "Start Assignment") is drawn in the book's reading mode:
as demo-class, in Night its ground is dark and its texts read on it (at
least 4.5:1); back from the first reading's first page in Day it is light,
measured on a screenshot of the desktop."""

import desktop
from contrast import Screen, hex_colour, luminance
from desktop import Failure, wait_for

MINIMUM = 4.5


def check_summary(d, mode, problems):
    start = d.find("Start Assignment", role="push button", timeout=30)
    readings = d.find("Readings Complete", role="label", timeout=20)
    wait_for("the summary's readings", lambda: d.find_all("Pages 1 to 2", role="push button"), 20, 0.5)
    d.x("xdotool", "mousemove", "--sync", "5", "5")
    d.screenshot("summary-" + mode.lower())
    screen = Screen(d)
    x, y, w, h = start.extents()
    ground = screen.pixel(x - 30, y + h // 2)
    if (luminance(ground) < 0.2) != (mode == "Night"):
        problems.append("%s: the summary's ground is %s" % (mode, hex_colour(ground)))
    texts = [readings] + [e for e in d.find_all(role="label")
                          if (e.name or e.text()).strip() in ("Readings", "Assignment Title", "Book Title")]
    texts += d.find_all("Pages 1 to 2", role="push button")
    if len(texts) < 5:
        problems.append("%s: the summary shows %r" % (mode, [(e.name or e.text()) for e in texts]))
    for e in texts:
        result = screen.measure(e.extents())
        if not result or result[0] == result[1]:
            problems.append("%s: nothing drawn in %r" % (mode, e.name or e.text()))
        elif result[2] < MINIMUM:
            problems.append("%s: %r %s on %s, %.2f:1" % (mode, (e.name or e.text())[:40], hex_colour(result[0]),
                                                        hex_colour(result[1]), result[2]))
    return start


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in("demo-class")
    aa = d.open_book()
    d.set_reading_mode(aa, "Night")
    problems = []

    # The book's assignments badge ▸ Assignments ▸ play on "Cell structure".
    d.click_element(d.find("Library", role="push button"))
    d.click_element(d.find("1 assignments", role="push button"))
    row = d.find("Cell structure", role="push button")
    plays = [e for e in d.find_all("Start Assignment", role="push button")
             if abs(e.center()[1] - row.center()[1]) < 20]
    if not plays:
        raise Failure("no play button beside Cell structure")
    d.click_element(plays[0])
    d.find_tab("Cell structure")
    start = check_summary(d, "Night", problems)

    # The first reading, Day from its bar, then back to the summary from its
    # first page.
    before = d.log_size()
    d.click_element(start)
    d.wait_for_log(r"didNavigate to page", after=before, timeout=30)
    d.set_reading_mode(d.find("View options", role="push button", timeout=20), "Day")
    d.wait_for_focus("document frame", timeout=10)
    d.key("Left")
    check_summary(d, "Day", problems)
    if problems:
        raise Failure("the assignment summary:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "an_assignment_summary_reads_in_day_and_night")
