"""Signed in to the embedded service, a book downloaded and opened from the
library turns its page with the Right key at once, and the main window is
tied to the desktop entry."""

import re

import desktop
from desktop import Failure


def main(d):
    d.start_app()
    d.sign_in()
    main_window = d.main_window()
    wm_class = d.property(main_window, "WM_CLASS")
    entry_class = d.desktop_entry_value("StartupWMClass")
    if '"%s"' % entry_class not in wm_class.split("=", 1)[-1].split(",")[-1]:
        raise Failure("WM_CLASS %s does not name the desktop entry's %s" % (wm_class.strip(), entry_class))
    if not re.search(r"_NET_WM_ICON\(CARDINAL\) =", d.property(main_window, "_NET_WM_ICON")):
        raise Failure("the main window has no icon")

    d.open_book()
    # No click on the page first: the first key turns the page.
    before = d.log_size()
    d.key("Right")
    d.wait_for_log(r"didNavigate to page", after=before, timeout=20)


if __name__ == "__main__":
    desktop.run(main, "a_book_takes_the_keys_at_once")
