"""The highlight popover opened by a double click on a word of the page is
drawn in the book's reading mode: in Night its ground is dark and its
actions and note field read on it (at least 4.5:1), in Day it is light; and
Define shows the word's definition beside the popover, not over its
swatches and note field."""

import desktop
from contrast import Screen, hex_colour, luminance
from desktop import Failure, wait_for

MINIMUM = 4.5
ACTIONS = ("Copy", "Define", "Search with Wikipedia", "Read aloud from here")
# A word of the first page ("introduces"), from the main window's corner.
WORD = (477, 157)


def set_mode(d, aa, mode):
    d.click_element(aa)
    d.click_element(d.find(role="radio button", pattern="^%s," % mode, timeout=20))
    wait_for("the %s mode" % mode, lambda: d.find_all(role="radio button", pattern="^%s, selected" % mode), 20)
    d.key("Escape")
    wait_for("View Options to close", lambda: not d.find_all(role="radio button", pattern="^Day,"), 20)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def open_popover(d, main_id):
    x, y = d.windows()[main_id][:2]
    before = set(d.windows())
    d.x("xdotool", "mousemove", "--sync", str(x + WORD[0]), str(y + WORD[1]), "click", "--repeat", "2", "1")
    d.find("Define", role="push button", timeout=20)
    new = wait_for("the popover's window", lambda: [w for w in d.windows() if w not in before], 20)
    return new[0]


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    main_id = d.main_window()
    problems = []
    for mode in ("Night", "Day"):
        set_mode(d, aa, mode)
        wid = open_popover(d, main_id)
        frame = d.window_geometry(wid)
        d.screenshot("popover-" + mode.lower())
        screen = Screen(d)
        ground = screen.pixel(frame[0] + 4, frame[1] + frame[3] // 2)
        if (luminance(ground) < 0.2) != (mode == "Night"):
            problems.append("%s: the popover's ground is %s" % (mode, hex_colour(ground)))
        measured = [d.find(name, role="push button") for name in ACTIONS]
        measured.append(d.find("Add Note", role="text"))
        for e in measured:
            result = screen.measure(e.extents())
            if result and result[0] != result[1] and result[2] < MINIMUM:
                problems.append("%s: %r %s on %s, %.2f:1" % (mode, e.name, hex_colour(result[0]),
                                                            hex_colour(result[1]), result[2]))
        if mode == "Night":
            # Define: the definition opens beside the popover.
            before = set(d.windows())
            d.click_element(d.find("Define", role="push button"))
            new = wait_for("the definition's window", lambda: [w for w in d.windows() if w not in before], 20)
            definition = d.window_geometry(new[0])
            d.screenshot("definition")
            if overlap(definition, frame):
                problems.append("the definition %s covers the highlight popover %s" % (definition, frame))
            d.key("Escape")
            wait_for("the definition closed", lambda: new[0] not in d.windows(), 20)
        d.key("Escape")
        wait_for("the popover closed", lambda: wid not in d.windows(), 20)
    if problems:
        raise Failure("the highlight popover:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "the_highlight_popover_reads_in_day_and_night")
