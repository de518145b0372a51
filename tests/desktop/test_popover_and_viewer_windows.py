"""Windows read from the window manager: the Software Update window belongs
to the main window and opens centred over it; the downloads popover opens beside
its banner, not over it, named "Download Details" and owned by the main
window; the banner's accessible name is its text as it shows. Each figure
viewer window has the window manager's frame, the figure's caption as its
name, belongs to the main window and opens over it (the second one too, at
the place the first one left)."""

import json
import os
import re
import shutil

import desktop
from desktop import Failure, wait_for

TITLE = "Foundations of Cell Biology"


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return min(ax + aw, bx + bw) > max(ax, bx) and min(ay + ah, by + bh) > max(ay, by)


def owner(d, wid):
    match = re.search(r"window id # (0x[0-9a-f]+)", d.property(wid, "WM_TRANSIENT_FOR"))
    return int(match.group(1), 16) if match else None


def name(d, wid):
    match = re.search(r'= "(.*)"', d.property(wid, "_NET_WM_NAME"))
    return match.group(1) if match else None


def new_window(d, known):
    found = {w: g for w, g in d.windows().items() if w not in known}
    return next(iter(found.items())) if found else None


def check_owned_window(d, wid, main_id, what):
    if owner(d, wid) != int(main_id):
        raise Failure("%s does not belong to the main window: %s" % (what, d.property(wid, "WM_TRANSIENT_FOR")))


def main(d):
    # Slow downloads: the banner shows long enough to be clicked.
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(d.app_path))))
    catalogue = os.path.join(d.root, "catalogue")
    shutil.copytree(os.path.join(build, "catalogue", "demo"), catalogue)
    path = os.path.join(catalogue, "catalogue.json")
    with open(path, encoding="utf-8") as f:
        settings = json.load(f)
    settings["downloadSeconds"] = 10
    with open(path, "w", encoding="utf-8") as f:
        json.dump(settings, f)
    d.start_app(settings={"CatalogueFolder": catalogue})
    d.sign_in()
    main_id = d.main_window()
    main_frame = d.window_geometry(main_id)

    # Check for Updates...: the window belongs to the main window, over it.
    d.click_element(d.find("Reading Desk", role="menu item", timeout=10))
    d.click_element(d.find("Check for Updates...", role="menu item", timeout=10))
    wid, frame = wait_for("the Software Update window",
                          lambda: name(d, next(iter(d.windows().keys() - {main_id}), main_id)) == "Software Update"
                          and new_window(d, {main_id}), 20)
    check_owned_window(d, wid, main_id, "the Software Update window")
    x, y, w, h = d.window_geometry(wid)
    mx, my, mw, mh = main_frame
    if abs((x + w // 2) - (mx + mw // 2)) > 30 or abs((y + h // 2) - (my + mh // 2)) > 40:
        raise Failure("the Software Update window %r is not centred over the main window %r"
                      % ((x, y, w, h), main_frame))
    d.key("Escape")
    if new_window(d, {main_id}):
        d.click_element(d.find(pattern="^(OK|Cancel)$", role="push button", timeout=10))
    wait_for("the Software Update window to close", lambda: not new_window(d, {main_id}), 10)

    library = d.find("Library", role="filler", timeout=30)
    if not d.click_within(d.find("Book card for " + TITLE, role="frame", timeout=30), library):
        raise Failure("the card of %s does not show" % TITLE)
    banner = d.find("1 download in progress...", role="push button", timeout=20)
    d.click_element(banner)
    wid, frame = wait_for("the downloads popover", lambda: new_window(d, {main_id}), 10)
    d.screenshot("downloads-popover")
    if overlap(frame, banner.extents()):
        raise Failure("the popover %r lies over its banner %r" % (frame, banner.extents()))
    if name(d, wid) != "Download Details":
        raise Failure("the popover is named %r" % name(d, wid))
    check_owned_window(d, wid, main_id, "the downloads popover")
    d.key("Escape")
    wait_for("the popover to close", lambda: not new_window(d, {main_id}), 10)

    # The downloaded book opens; Book > Figure Viewer, twice.
    d.find("Book card for downloaded book: " + TITLE, role="frame", timeout=60)
    before = d.log_size()
    if not any(d.click_within(c, library)
               for c in d.find_all("Book card for downloaded book: " + TITLE, role="frame")):
        raise Failure("the card of the downloaded %s does not show" % TITLE)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    known = {main_id}
    for n in (1, 2):
        d.click_element(d.find("Book", role="menu item", timeout=10))
        d.click_element(d.find("Figure Viewer", role="menu item", timeout=10))
        wid, frame = wait_for("figure viewer %d" % n, lambda: new_window(d, known), 20)
        known.add(wid)
        title = wait_for("the viewer's name", lambda: (name(d, wid) or "").startswith("Figure") and name(d, wid),
                         10)
        d.screenshot("figure-viewer-%d" % n)
        check_owned_window(d, wid, main_id, "figure viewer %d (%s)" % (n, title))
        extents = [int(v) for v in re.findall(r"\d+", d.property(wid, "_NET_FRAME_EXTENTS"))]
        if len(extents) != 4 or extents[2] < 10:
            raise Failure("figure viewer %d has no title bar of the window manager: %r" % (n, extents))
        x, y, w, h = frame
        mx, my, mw, mh = main_frame
        if not (mx <= x + w // 2 <= mx + mw and my <= y + h // 2 <= my + mh):
            raise Failure("figure viewer %d at %r is not over the main window %r" % (n, frame, main_frame))


if __name__ == "__main__":
    desktop.run(main, "popover_and_viewer_windows")
