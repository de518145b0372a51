"""A multi-line text view shows the toolkit's focus ring while it has the
keys, in Day and in Night: the new card's "Front of card" field, which takes
the focus when "Add card" is pressed, is ringed along its top edge; Return,
which goes on to "Back of card", moves the ring there and leaves none on
the front; at night a click on the front brings the ring back to it."""

import contrast
import desktop
from desktop import Failure, wait_for

RING = (0x59, 0xA9, 0xFF)


def ringed(d, element, rows=range(-4, 0)):
    """Whether a row of pixels just above the element's top edge is mostly
    the ring's colour."""
    x, y, w, h = element.extents()
    screen = contrast.Screen(d)
    for row in (y + r for r in rows):
        band = [screen.pixel(px, row) for px in range(x + 6, x + w - 6)]
        near = [p for p in band if all(abs(a - b) <= 40 for a, b in zip(p, RING))]
        if band and len(near) * 2 >= len(band):
            return True
    return False


def wait_for_ring(d, element, what, alone=None):
    try:
        wait_for("the ring on " + what, lambda: ringed(d, element) and not (alone and ringed(d, alone)),
                 10, interval=0.3)
    except Failure:
        d.screenshot("no-ring")
        raise Failure("no focus ring on %s alone (%r)" % (what, element))


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    d.track_focus()
    d.click_element(d.find("Open Flashcards Panel", role="push button"))
    d.click_element(d.find("Deck title Cell vocabulary", role="frame", timeout=30))
    add = d.find("Add card", role="push button", timeout=20)
    wait_for("Add card to be enabled", lambda: "enabled" in add.states(), 20)
    d.click_element(add)
    front = d.wait_for_focus(name="Front of card", timeout=10)
    wait_for_ring(d, front, "the focused front in Day")
    d.key("Return")
    back = d.wait_for_focus(name="Back of card", timeout=10)
    wait_for_ring(d, back, "the back in Day, Return on from the front", alone=front)
    d.screenshot("ring-Day")
    # At night the editor stays; a click on the front gives it the keys.
    d.set_reading_mode(aa, "Night")
    d.click_element(front)
    d.wait_for_focus(name="Front of card", timeout=10)
    wait_for_ring(d, front, "the front in Night", alone=back)
    d.screenshot("ring-Night")


if __name__ == "__main__":
    desktop.run(main, "the_card_editor_shows_the_focus_ring")
