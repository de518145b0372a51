"""The flashcards panel and the confidence popover of its first deck read
by day, after a turn to Night and back: every text the panel shows, the hovered first row among them, and
the popover's lines are measured against their ground on a screenshot of the
desktop (4.5:1 at least)."""

import desktop
from panels import check_confidence, check_panel, close_panel, in_mode


def main(d):
    def one(problems, mode):
        close, _ = check_panel(d, problems, "Flashcards", mode)
        check_confidence(d, problems, mode)
        close_panel(d, "Flashcards", close)
    in_mode(d, "Day", one)


if __name__ == "__main__":
    desktop.run(main, "the_flashcards_panel_reads_by_day")
