"""The search panel's hits, first made at night after Night, Day and Night
again, lie on that mode's ground and read on it."""

import desktop
from reading_mode import check_search, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Night", check_search), "the_search_hits_take_the_mode_at_night")
