"""The review tab of a flashcard deck reads by day, after a turn to Night and back: the deck is studied
from the flashcards panel and every text of the tab is measured against its
ground on a screenshot of the desktop (4.5:1 at least)."""

import desktop
from panels import check_review, close_panel, in_mode


def main(d):
    def one(problems, mode):
        d.click_element(d.find("Open Flashcards Panel", role="push button"))
        d.find("Close Flashcards Panel", role="push button", timeout=20)
        # The deck's buttons show while the pointer rests on it.
        d.x("xdotool", "mousemove", "--sync", *map(str, d.find("Confidence", timeout=20).center()))
        check_review(d, problems, mode)
        close_panel(d, "Flashcards", d.find("Close Flashcards Panel", role="push button", timeout=20))
    in_mode(d, "Day", one)


if __name__ == "__main__":
    desktop.run(main, "the_review_tab_reads_by_day")
