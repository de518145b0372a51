"""The figures panel and a figure viewer as the user meets them: a chapter
tile's count shows whole on its dark band (the row of tiles below does not
cover it), the chapter page stays inside the panel, and File > Close Book
chosen with a click on the main window's menu bar while a figure viewer is
the active window closes the viewer and leaves the book open."""

import desktop
from contrast import Screen, luminance
from desktop import Failure, wait_for

BOOK = "Foundations of Cell Biology"


def count_shows_on_its_band(d, label):
    """The lower half of a chapter tile's count, as drawn: mostly the band's
    dark veil, with the white text on it."""
    x, y, w, h = label.extents()
    screen = Screen(d)
    pixels = [luminance(screen.pixel(px, py)) for py in range(y + h // 2, y + h) for px in range(x, x + w)]
    dark = sum(1 for p in pixels if p < 0.2)
    light = sum(1 for p in pixels if p > 0.7)
    return dark * 2 > len(pixels) and light > 10, (dark, light, len(pixels))


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book(BOOK)
    d.click_element(d.find("Open Figures Panel", role="push button"))
    d.find("Close Figures Panel", role="push button", timeout=20)
    grid = d.find("Figures", role="filler", timeout=30)
    tiles = wait_for("the chapter tiles", lambda: [e for e in d.find_all(role="image", root=grid)
                                                  if e.name.startswith("Chapter ")], 30, 0.5)
    # The first chapter's title takes three lines and a tile lies below it.
    first = min(tiles, key=lambda e: (e.extents()[1], e.extents()[0]))
    below = [e for e in tiles if e.extents()[1] > first.extents()[1] and e.extents()[0] == first.extents()[0]]
    if not below:
        raise Failure("no tile below the first: %r" % [(e.name, e.extents()) for e in tiles])
    counts = [e for e in d.find_all(role="label", pattern=r"^\d+ Figures$", root=grid)
              if first.extents()[1] <= e.extents()[1] < below[0].extents()[1]
              and e.extents()[0] < first.extents()[0] + first.extents()[2]]
    if not counts:
        raise Failure("the first tile shows no count")
    # The tiles' pictures come in after the tiles: wait for the band.
    try:
        wait_for("the first tile's count on its band", lambda: count_shows_on_its_band(d, counts[0])[0], 10, 0.5)
    except Failure:
        d.screenshot("covered-count")
        raise Failure("the count %r of %r is covered: dark, light, all pixels %r"
                      % (counts[0].name, first.name, count_shows_on_its_band(d, counts[0])[1]))

    # The chapter page is as wide as the chapters' page: its heading and
    # both columns of tiles inside the panel.
    gx, _, gw, _ = grid.extents()
    d.click_element(first)
    viewers = wait_for("the figure tiles", lambda: d.find_all("Open image in Figure Viewer", role="push button"),
                       30, 0.5)
    page = d.find_all(role="label", pattern=r"^Chapter 1") + viewers
    wide = [(e.name, e.extents()) for e in page if e.extents()[0] + e.extents()[2] > gx + gw]
    if wide or len(viewers) < 2:
        raise Failure("the chapter page runs past the panel's edge at %d: %r" % (gx + gw, wide))

    # A figure viewer, then File > Close Book by clicks on the menu bar.
    before = set(d.windows())
    d.click_element(viewers[0])
    viewer = wait_for("the figure viewer's window", lambda: (set(d.windows()) - before or [None]).pop(), 30)
    wait_for("the viewer to be the active window", lambda: int(d.active_window()) == int(viewer), 20)
    main_window = d.main_window()
    d.click_element(d.find("File", role="menu item"))
    close = d.find("Close Book", role="menu item", timeout=20)
    d.click_element(close)
    wait_for("the viewer to close", lambda: viewer not in d.windows(), 20)
    if not d.find_all("Close " + BOOK, role="push button"):
        raise Failure("File > Close Book closed the book, not the active viewer")
    if main_window not in d.windows():
        raise Failure("the main window went away")


if __name__ == "__main__":
    desktop.run(main, "the_figures_panel_and_its_viewer")
