"""View Options' radios show the focus ring while the keys have them,
selected or not, in Day and in Night: a text size segment that the Right
arrow moves to (its ring inside it, between its neighbours) and a reading
mode that Tab reaches (its ring around it, over the row that holds it)."""

import re

import contrast
import desktop
from desktop import Failure, wait_for

RING = (0x59, 0xA9, 0xFF)


def ringed(d, element, rows=range(-4, 3)):
    """Whether a row of pixels along the element's top edge, just outside or
    just inside it, is mostly the ring's colour."""
    x, y, w, h = element.extents()
    screen = contrast.Screen(d)
    for row in (y + r for r in rows):
        band = [screen.pixel(px, row) for px in range(x + 6, x + w - 6)]
        near = [p for p in band if all(abs(a - b) <= 40 for a, b in zip(p, RING))]
        if len(near) * 2 >= len(band):
            return True
    return False


def wait_for_ring(d, element, what):
    try:
        wait_for("the focus ring on " + what, lambda: ringed(d, element), 10, interval=0.3)
    except Failure:
        d.screenshot("no-ring")
        raise Failure("no focus ring on %s (%r)" % (what, element))


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    aa = d.open_book()
    for mode, other in (("Day", "Night"), ("Night", "Day")):
        if mode == "Night":
            d.set_reading_mode(aa, "Night")
        d.click_element(aa)
        d.wait_for_focus("radio button", pattern=r"^\w+ Text Size, selected", timeout=20)
        d.key("Right")
        segment = d.wait_for_focus("radio button", pattern=r"^\w+ Text Size, not selected", timeout=20)
        wait_for_ring(d, segment, "an unselected text size in %s" % mode)
        pattern = re.compile(r"^%s, not selected" % other)
        passed = []
        for _ in range(12):
            f = d.tab_step()
            if f is not None and f.role == "radio button" and pattern.match(f.name):
                break
            passed.append(f)
        else:
            raise Failure("Tab never reached the %s radio (it is on %r)" % (other, d.focused()))
        wait_for_ring(d, f, "the unselected %s radio in %s" % (other, mode))
        # The radio Tab passed on the way keeps no ring (just outside it,
        # where only a ring is drawn).
        left = [e for e in passed if e is not None and e.role == "radio button" and e.name.startswith(mode + ",")]
        if left and ringed(d, left[-1], rows=range(-5, -1)):
            d.screenshot("stale-ring")
            raise Failure("the %s radio keeps its ring after the focus left it" % mode)
        d.screenshot("ring-" + mode)
        d.key("Escape")
        wait_for("View Options to close", lambda: not d.find_all(role="radio button", pattern="^Day,"), 20)


if __name__ == "__main__":
    desktop.run(main, "the_view_options_radios_show_the_focus_ring")
