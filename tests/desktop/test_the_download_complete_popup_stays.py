"""A book downloaded from its card on the home screen: the download-complete
popup shows at the window's top-right corner and stays while the library
puts the focus on the downloaded card; its Open button opens the book."""

import subprocess
import time

import desktop
from desktop import Failure, wait_for

TITLE = "Foundations of Cell Biology"


def popup_window(d, main):
    """The application's mapped windows other than the main one, with the
    popup's accessible Open button, once both show."""
    try:
        others = {w: g for w, g in d.windows().items() if w != main}
    except subprocess.CalledProcessError:
        return None
    if not others:
        return None
    buttons = d.find_all("Open", role="push button")
    return (others, buttons[0]) if buttons else None


def main(d):
    d.start_app()
    d.sign_in()
    main_id = d.main_window()
    library = d.find("Library", role="filler", timeout=30)
    card = d.find("Book card for " + TITLE, role="frame", timeout=30)
    if not d.click_within(card, library):
        raise Failure("the card of %s does not show" % TITLE)
    d.find("Book card for downloaded book: " + TITLE, role="frame", timeout=120)
    shown, open_button = wait_for("the download-complete popup", lambda: popup_window(d, main_id), 30)
    d.screenshot("popup")
    # The library focuses the downloaded card meanwhile: the popup stays.
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        try:
            mapped = [w for w in d.windows() if w != main_id]
        except subprocess.CalledProcessError:
            mapped = []
        if not mapped:
            raise Failure("the download-complete popup closed at once (it was %s)" % shown)
        time.sleep(0.05)
    wid, (x, y, w, h) = next(iter(shown.items()))
    mx, my, mw, mh = d.window_geometry(main_id)
    if abs((x + w) - (mx + mw)) > 8:
        raise Failure("the popup's right edge %d is not the window's %d" % (x + w, mx + mw))
    before = d.log_size()
    d.click_element(open_button)
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.find_tab(TITLE, timeout=30)


if __name__ == "__main__":
    desktop.run(main, "the_download_complete_popup_stays")
