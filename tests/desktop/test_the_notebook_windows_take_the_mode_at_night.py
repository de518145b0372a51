"""The notebook's options and its highlighter management, first opened at night
after Night, Day and Night again, are drawn in that mode and every text
reads on its ground."""

import desktop
from reading_mode import check_notebook, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Night", check_notebook),
                "the_notebook_windows_take_the_mode_at_night")
