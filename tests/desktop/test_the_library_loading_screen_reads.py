"""While a slow book list is read after the first sign-in, the Library tab
shows its loading screen in the library's window, no longer the sign-in
form's 850 x 600: the message in the 18-point system font, readable on its
ground (measured on the screen), and a progress bar a screen reader finds.
Then the library takes its place."""

import json
import os
import shutil

import contrast
import desktop
from desktop import Failure, wait_for


def main(d):
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(d.app_path))))
    catalogue = os.path.join(d.root, "catalogue")
    shutil.copytree(os.path.join(build, "catalogue", "demo"), catalogue)
    path = os.path.join(catalogue, "catalogue.json")
    with open(path, encoding="utf-8") as f:
        settings = json.load(f)
    settings["bookListSeconds"] = 15
    with open(path, "w", encoding="utf-8") as f:
        json.dump(settings, f)
    d.start_app(settings={"CatalogueFolder": catalogue})
    d.sign_in()
    message = d.find("Retrieving Library Information...", role="label", timeout=30)
    bar = d.find(role="progress bar", timeout=10)
    if not bar.showing:
        raise Failure("the loading screen's progress bar does not show")

    # The window is the library's (a new user's: nine tenths of the screen).
    screen_w, screen_h = d.size
    want = (int(0.9 * screen_w), int(0.9 * screen_h))

    def library_sized():
        found = d.windows()
        if not found:
            return None
        geometry = max(found.values(), key=lambda g: g[2] * g[3])
        return geometry if abs(geometry[2] - want[0]) <= 2 and abs(geometry[3] - want[1]) <= 2 else None
    try:
        wait_for("the window at the library's size", library_sized, 10)
    except Failure:
        raise Failure("while the loading screen shows, the main window is %s, not %s"
                      % (list(d.windows().values()), want))
    if not d.find_all("Retrieving Library Information...", role="label"):
        raise Failure("the loading screen went before its window was measured")

    # 18 points are 24 pixels at 96 dots an inch: the text is at least 20
    # pixels tall, and it reads on its ground.
    x, y, w, h = message.extents()
    if h < 20:
        raise Failure("the loading message is %d pixels tall, too small for 18 points" % h)
    measured = contrast.Screen(d).measure((x, y, w, h))
    if not measured or measured[2] < 4.5:
        raise Failure("the loading message reads at %s" % (
            "nothing" if not measured else "%.1f:1 (%s on %s)" % (
                measured[2], contrast.hex_colour(measured[0]), contrast.hex_colour(measured[1]))))
    d.screenshot("loading")

    # The list comes: the library replaces the loading screen.
    d.find(role="frame", pattern=r"^Book card for ", timeout=60)
    wait_for("the loading screen to go", lambda: not d.find_all("Retrieving Library Information...",
                                                                  role="label"), 30)


if __name__ == "__main__":
    desktop.run(main, "the_library_loading_screen_reads")
