"""The Citation window, opened from the right-most buttons of the reader's
bar, opens above its button, whole on the screen, and does not cover the
button; Escape closes it."""

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    for name in ("Citation", "Copy link"):
        button = d.find(name, role="push button", timeout=30)
        windows_before = set(d.windows())
        d.click_element(button)
        opened = wait_for("the %s window" % name,
                          lambda: [w for w in d.windows() if w not in windows_before], 20)
        d.screenshot(name.replace(" ", "-").lower())
        frame = d.window_geometry(opened[0])
        x, y, w, h = frame
        bx, by, bw, bh = button.extents()
        sw, sh = d.size
        if x < 0 or y < 0 or x + w > sw or y + h > sh:
            raise Failure("%s window %s is not whole on the %dx%d screen" % (name, frame, sw, sh))
        if x < bx + bw and bx < x + w and y < by + bh and by < y + h:
            raise Failure("%s window %s covers its button %s" % (name, frame, (bx, by, bw, bh)))
        if y + h > by:
            raise Failure("%s window %s is not above its button %s" % (name, frame, (bx, by, bw, bh)))
        d.key("Escape")
        wait_for("the %s window to close" % name, lambda: opened[0] not in d.windows(), 20)


if __name__ == "__main__":
    desktop.run(main, "citation_opens_above_its_button")
