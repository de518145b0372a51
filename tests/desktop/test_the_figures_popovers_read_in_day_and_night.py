"""The figures' popovers and windows are drawn in the book's reading mode:
the Sort Options popover and a figure viewer. In Night their grounds are
dark, in Day light, and their texts and icons read on them (at least
4.5:1), measured on a screenshot of the desktop."""

import desktop
from contrast import Screen
from desktop import Failure, wait_for
from study import DAY_ICON_MINIMUM, MINIMUM, check_ground, inside, measure, new_window


def check_figures(d, mode, problems):
    d.click_element(d.find("Open Figures Panel", role="push button"))
    close = d.find("Close Figures Panel", role="push button", timeout=20)
    # Sort Options: the popover of two rows beside its button.
    before = set(d.windows())
    d.click_element(d.find("Sort Options", role="push button", timeout=30))
    wid = new_window(d, "the Sort Options popover", before)
    rows = [d.find("Book Order (First to Last)", role="label", timeout=20),
            d.find("Book Order (Last to First)", role="label", timeout=20)]
    d.screenshot("sort-" + mode.lower())
    screen = Screen(d)
    x, y, w, h = rows[1].extents()
    check_ground(mode, "Sort Options popover", screen.pixel(x + w + 4, y + h // 2), problems)
    measure(screen, mode, "Sort Options popover", rows, problems)
    d.key("Escape")
    wait_for("the popover closed", lambda: wid not in d.windows(), 20)

    # A figure viewer from a chapter's figure tile.
    grid = d.find("Figures", role="filler", timeout=30)
    tiles = wait_for("the chapter tiles", lambda: [e for e in d.find_all(role="image", root=grid)
                                                  if e.name.startswith("Chapter ")], 30, 0.5)
    d.click_element(min(tiles, key=lambda e: (e.extents()[1], e.extents()[0])))
    opens = wait_for("the figure tiles", lambda: d.find_all("Open image in Figure Viewer", role="push button"),
                     30, 0.5)
    before = set(d.windows())
    d.click_element(opens[0])
    wid = new_window(d, "the figure viewer's window", before)
    frame = d.window_geometry(wid)
    view_in_book = d.find("View in Book navigates to the figure in the Book", role="push button", timeout=20)
    texts = wait_for("the viewer's caption", lambda: [e for e in d.find_all(role="label")
                                                      if len((e.name or e.text()).strip()) > 1
                                                      and inside(e.extents(), frame)], 20, 0.5)
    d.screenshot("viewer-" + mode.lower())
    screen = Screen(d)
    check_ground(mode, "figure viewer's caption", screen.pixel(frame[0] + 6, frame[1] + frame[3] - 8), problems)
    check_ground(mode, "figure viewer's header", screen.pixel(view_in_book.extents()[0] - 4,
                                                              view_in_book.center()[1]), problems)
    measure(screen, mode, "figure viewer", texts + [view_in_book], problems)
    measure(screen, mode, "figure viewer", [d.find("Zoom In", role="push button")], problems,
            MINIMUM if mode == "Night" else DAY_ICON_MINIMUM)
    d.key("ctrl+w")
    wait_for("the viewer closed", lambda: wid not in d.windows(), 20)
    d.click_element(close)
    wait_for("the figures panel to close", lambda: d.find_all("Open Figures Panel", role="push button"), 20)


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    problems = []
    for mode in ("Night", "Day"):
        d.set_reading_mode(aa, mode)
        check_figures(d, mode, problems)
    if problems:
        raise Failure("the figures' popovers and windows:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "the_figures_popovers_read_in_day_and_night")
