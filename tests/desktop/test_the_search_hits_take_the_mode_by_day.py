"""The search panel's hits, first made by day after a turn to Night and back,
lie on Day's ground and read on it."""

import desktop
from reading_mode import check_search, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Day", check_search), "the_search_hits_take_the_mode_by_day")
