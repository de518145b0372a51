"""The search panel's hits, first made by day after Night, Day and Night
again and Day, lie on that mode's ground and read on it."""

import desktop
from reading_mode import check_search, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Day", check_search), "the_search_hits_take_the_reading_mode_by_day")
