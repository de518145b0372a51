"""The notebook's options and its highlighter management, first opened by day
after a turn to Night and back, are drawn in Day and every text reads on its
ground."""

import desktop
from reading_mode import check_notebook, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Day", check_notebook), "the_notebook_windows_take_the_mode_by_day")
