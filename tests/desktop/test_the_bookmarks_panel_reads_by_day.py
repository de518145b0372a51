"""The bookmarks panel reads by day, after a turn to Night and back: every text it shows, the hovered first row
among them, is measured against its ground on a screenshot of the
desktop (4.5:1 at least)."""

import desktop
from panels import panel_test

if __name__ == "__main__":
    desktop.run(panel_test("Bookmarks", "Day"), "the_bookmarks_panel_reads_by_day")
