"""The contents panel reads at night, and so does its search (the count over
the results among them): every text it shows, the hovered first row among
them, is measured against its ground on a screenshot of the desktop (4.5:1
at least)."""

import desktop
from panels import contents_test

if __name__ == "__main__":
    desktop.run(contents_test("Night"), "the_contents_panel_reads_at_night")
