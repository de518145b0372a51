"""View Options and the reader's bottom bar, first shown by day after a turn
to Night and back, are drawn in Day and every text reads on its ground; the
window's menu bar and tab strip keep their own colours and read as well."""

import desktop
from reading_mode import check_view_options, check_bar, check_chrome, reading_mode_test

if __name__ == "__main__":
    desktop.run(reading_mode_test("Day", check_view_options, check_bar, check_chrome),
                "the_view_options_take_the_mode_by_day")
