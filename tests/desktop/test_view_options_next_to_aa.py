"""View Options opens next to its "Aa" button, as a window that belongs to
the main window."""

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    windows_before = set(d.windows())
    d.click_element(aa)
    opened = wait_for("the View Options window",
                      lambda: [w for w in d.windows() if w not in windows_before], 20)
    x, y, w, h = d.windows()[opened[0]]
    ax, ay, aw, ah = aa.extents()
    d.screenshot("view-options")
    # Next to the button: over the button's column, and ending at its top or
    # starting at its bottom (give or take the window manager's frame).
    if not (x <= ax + aw and ax <= x + w):
        raise Failure("View Options at x %d..%d, the button at x %d..%d" % (x, x + w, ax, ax + aw))
    gap = min(abs(ay - (y + h)), abs(y - (ay + ah)))
    if gap > 40:
        raise Failure("View Options %d px from the button (window %s, button %s)"
                      % (gap, (x, y, w, h), (ax, ay, aw, ah)))
    transient = d.property(opened[0], "WM_TRANSIENT_FOR")
    if "window id" not in transient:
        raise Failure("View Options has no transient parent: " + transient.strip())


if __name__ == "__main__":
    desktop.run(main, "view_options_next_to_aa")
