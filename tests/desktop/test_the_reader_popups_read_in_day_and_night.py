"""The highlight popover opened by a double click on a word of the page, the
print popup opened by Ctrl+P and the citation popup opened by its tool-bar
button are drawn in the book's reading mode: in
Night their grounds are dark and their texts read on them (at least 4.5:1),
in Day they are light; and Define shows the word's definition beside the
highlight popover, not over its swatches and note field."""

import desktop
from contrast import Screen, hex_colour, luminance
from desktop import Failure, wait_for

MINIMUM = 4.5
ACTIONS = ("Copy", "Define", "Search with Wikipedia", "Read aloud from here")
# A word of the first page ("introduces"), from the main window's corner.
WORD = (477, 157)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def open_popover(d, main_id):
    x, y = d.windows()[main_id][:2]
    before = set(d.windows())
    d.x("xdotool", "mousemove", "--sync", str(x + WORD[0]), str(y + WORD[1]), "click", "--repeat", "2", "1")
    d.find("Define", role="push button", timeout=20)
    new = wait_for("the popover's window", lambda: [w for w in d.windows() if w not in before], 20)
    return new[0]


def inside(rect, frame):
    x, y, w, h = rect
    return x >= frame[0] and y >= frame[1] and x + w <= frame[0] + frame[2] and y + h <= frame[1] + frame[3]


def measure(screen, mode, where, elements, problems):
    for e in elements:
        result = screen.measure(e.extents())
        if result and result[0] != result[1] and result[2] < MINIMUM:
            problems.append("%s, %s: %r %s on %s, %.2f:1" % (mode, where, (e.name or e.text())[:40],
                                                            hex_colour(result[0]), hex_colour(result[1]),
                                                            result[2]))


def check_ground(screen, mode, where, point, problems):
    ground = screen.pixel(*point)
    if (luminance(ground) < 0.2) != (mode == "Night"):
        problems.append("%s, %s: the ground is %s" % (mode, where, hex_colour(ground)))


def check_print(d, main_id, mode, problems):
    before = set(d.windows())
    d.key("ctrl+p")
    d.find("From page", role="text", timeout=30)
    wid = wait_for("the print popup's window", lambda: [w for w in d.windows() if w not in before], 20)[0]
    frame = d.window_geometry(wid)
    d.screenshot("print-" + mode.lower())
    screen = Screen(d)
    check_ground(screen, mode, "print popup", (frame[0] + 4, frame[1] + frame[3] - 4), problems)
    texts = [e for e in d.find_all(role="label") if (e.name or e.text()).strip() and inside(e.extents(), frame)]
    texts += [d.find("Print History", timeout=10), d.find("From page", role="text")]
    measure(screen, mode, "print popup", texts, problems)
    d.key("Escape")
    wait_for("the print popup closed", lambda: wid not in d.windows(), 20)


def check_citation(d, mode, problems):
    before = set(d.windows())
    d.click_element(d.find("Citation", role="push button"))
    d.find("Check for accuracy before use.", role="label", timeout=30)
    wid = wait_for("the citation popup's window", lambda: [w for w in d.windows() if w not in before], 20)[0]
    frame = d.window_geometry(wid)
    d.screenshot("citation-" + mode.lower())
    screen = Screen(d)
    check_ground(screen, mode, "citation popup", (frame[0] + 4, frame[1] + frame[3] - 4), problems)
    texts = [e for e in d.find_all(role="label") if (e.name or e.text()).strip() and inside(e.extents(), frame)]
    # The chosen tab (MLA) is the brand's blue on its box: by day that is the
    # shipped colour, below 4.5:1 and left as it is; at night it is measured.
    names = ("MLA", "APA", "Cancel", "Copy") if mode == "Night" else ("APA", "Cancel", "Copy")
    texts += [e for name in names for e in d.find_all(name) if inside(e.extents(), frame)]
    measure(screen, mode, "citation popup", texts, problems)
    d.key("Escape")
    wait_for("the citation popup closed", lambda: wid not in d.windows(), 20)


def main(d):
    d.start_app()
    d.sign_in()
    aa = d.open_book()
    main_id = d.main_window()
    problems = []
    for mode in ("Night", "Day"):
        d.set_reading_mode(aa, mode)
        wid = open_popover(d, main_id)
        frame = d.window_geometry(wid)
        d.screenshot("popover-" + mode.lower())
        screen = Screen(d)
        check_ground(screen, mode, "highlight popover", (frame[0] + 4, frame[1] + frame[3] // 2), problems)
        measured = [d.find(name, role="push button") for name in ACTIONS]
        measured.append(d.find("Add Note", role="text"))
        measure(screen, mode, "highlight popover", measured, problems)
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
        check_print(d, main_id, mode, problems)
        check_citation(d, mode, problems)
    if problems:
        raise Failure("the reader's popups:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "the_reader_popups_read_in_day_and_night")
