"""What the study screens' day-and-night tests share: the reading mode
chosen in View Options, and texts and grounds measured on a screenshot."""

from contrast import hex_colour, luminance
from desktop import wait_for

MINIMUM = 4.5
# The header buttons' icons are the shipped grey by day (graphics: 3:1); at
# night they take the theme's icon tint and read as text does.
DAY_ICON_MINIMUM = 3.0


def inside(rect, frame):
    x, y, w, h = rect
    return x >= frame[0] and y >= frame[1] and x + w <= frame[0] + frame[2] and y + h <= frame[1] + frame[3]


def measure(screen, mode, where, elements, problems, minimum=MINIMUM):
    for e in elements:
        result = screen.measure(e.extents())
        if not result or result[0] == result[1]:
            problems.append("%s, %s: nothing drawn in %r" % (mode, where, (e.name or e.text())[:40]))
        elif result[2] < minimum:
            problems.append("%s, %s: %r %s on %s, %.2f:1" % (mode, where, (e.name or e.text())[:40],
                                                            hex_colour(result[0]), hex_colour(result[1]),
                                                            result[2]))


def check_ground(mode, where, ground, problems):
    if (luminance(ground) < 0.2) != (mode == "Night"):
        problems.append("%s, %s: the ground is %s" % (mode, where, hex_colour(ground)))


def new_window(d, what, before):
    return wait_for(what, lambda: [w for w in d.windows() if w not in before], 20)[0]
