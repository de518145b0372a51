"""A drag of the mouse over a line of a PDF page's text selects it, as on a
page of an EPUB: the selected words show tinted on the page, and the
highlight popover opens over them with its actions."""

import desktop
from contrast import Screen
from desktop import Failure, wait_for

TITLE = "Field Guide to Map Reading"
GROUND = (0x60, 0x60, 0x60)


def page_box(screen, frame):
    """The white page on the view's grey ground, along the window's middle."""
    x0, y0, w, h = frame
    y = y0 + h // 2
    xs = [x for x in range(x0, x0 + w) if screen.pixel(x, y) == (255, 255, 255)
          and screen.pixel(x - 1, y) == GROUND]
    if not xs:
        raise Failure("no PDF page shows on the grey ground at y %d" % y)
    left = xs[0]
    right = left
    while right + 1 < x0 + w and screen.pixel(right + 1, y) != GROUND:
        right += 1
    top = y
    while top > y0 and screen.pixel(left + 2, top - 1) != GROUND:
        top -= 1
    bottom = y
    while bottom + 1 < y0 + h and screen.pixel(left + 2, bottom + 1) != GROUND:
        bottom += 1
    return left, top, right, bottom


def dark(rgb):
    return sum(rgb) < 3 * 128


def text_lines(screen, box):
    """The page's lines of ink, top to bottom: (top, bottom, left, right)."""
    left, top, right, bottom = box
    lines = []
    current = None
    for y in range(top, bottom):
        inked = [x for x in range(left, right) if dark(screen.pixel(x, y))]
        if inked and current is None:
            current = [y, y, inked[0], inked[-1]]
        elif inked:
            current[1] = y
            current[2] = min(current[2], inked[0])
            current[3] = max(current[3], inked[-1])
        elif current is not None:
            lines.append(tuple(current))
            current = None
    return lines


def tinted(rgb):
    """A selection's tint over the white page: bluer than it is red."""
    r, g, b = rgb
    return b - r > 25


def main(d):
    d.start_app()
    d.sign_in()
    # The demo user's last read book is the PDF: downloaded and opened from
    # the home screen.
    d.find("Last read book: " + TITLE, timeout=30)
    d.click_element(d.find("Download Book", role="push button", timeout=30))
    before = d.log_size()
    d.click_element(d.find("Continue Reading", role="push button", timeout=120))
    d.wait_for_log(r"Opened Book PDF", timeout=60, after=before)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    d.find_tab(TITLE, timeout=30)
    main_id = d.main_window()
    frame = d.window_geometry(main_id)
    screen = Screen(d)
    box = page_box(screen, frame)
    lines = text_lines(screen, box)
    if len(lines) < 2:
        raise Failure("the page %r shows %d lines of text" % (box, len(lines)))
    # The second line of ink is the page's body text under its heading.
    top, bottom, left, right = lines[1]
    y = (top + bottom) // 2
    if any(tinted(screen.pixel(x, y)) for x in range(left, right)):
        raise Failure("the text is tinted before it is selected")
    d.x("xdotool", "mousemove", "--sync", str(left - 2), str(y), "mousedown", "1")
    for x in range(left + 20, right + 3, 40):
        d.x("xdotool", "mousemove", "--sync", str(x), str(y))
    d.x("xdotool", "mousemove", "--sync", str(right + 2), str(y), "mouseup", "1")

    # The popover of the selection, with its actions.
    for name in ("Copy", "Read aloud from here"):
        d.find(name, role="push button", timeout=20)
    d.screenshot("pdf-selection")
    after = Screen(d)
    shown = [x for x in range(left, right) if tinted(after.pixel(x, y))]
    if len(shown) < (right - left) // 2:
        raise Failure("the selected line %r shows tinted over %d of its %d pixels"
                      % ((left, top, right, bottom), len(shown), right - left))


if __name__ == "__main__":
    desktop.run(main, "a_pdf_page_selects_its_text")
