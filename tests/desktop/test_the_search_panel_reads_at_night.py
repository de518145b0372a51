"""The search panel reads at night: every text it shows, the hovered first row
among them, is measured against its ground on a screenshot of the
desktop (4.5:1 at least)."""

import desktop
from panels import panel_test

if __name__ == "__main__":
    desktop.run(panel_test("Search", "Night"), "the_search_panel_reads_at_night")
