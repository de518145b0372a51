"""The offline screen and the web sign-in page size the main window as they
ask, centred on the screen, although the window's minimum (the library's) is
larger; signed in, the library's minimum holds again. A page taller than the
screen leaves the window's title bar and border on the screen."""

import re
import subprocess

import desktop
from desktop import Failure, wait_for


def window_of(d, probe, what):
    """The main window's (x, y, w, h) once probe(geometry) holds."""
    def look():
        found = d.windows()
        if not found:
            return None
        geometry = max(found.values(), key=lambda g: g[2] * g[3])
        return geometry if probe(geometry) else None
    try:
        return wait_for(what, look, 30)
    except Failure:
        raise Failure("%s: the main window is %s" % (what, list(d.windows().values())))


def main(d):
    screen_w, screen_h = d.size
    # Offline: 900 × 460, centred.
    d.start_app(settings={"ReachabilityOverride": "none"})
    d.find("Retry", role="push button", timeout=60)
    x, y, w, h = window_of(d, lambda g: (g[2], g[3]) == (900, 460), "the offline screen at 900 × 460")
    if abs(x - (screen_w - w) // 2) > 2 or abs(y - (screen_h - h) // 2) > 40:
        raise Failure("the offline screen is not centred: %s" % ((x, y, w, h),))
    # "Welcome to" and the brand's name are pictures of the screen, no
    # elements a screen reader reads; the message and Retry are.
    d.find("You need to be online to log in. Please connect to a network and try again", timeout=10)
    for name in ("Welcome to", "Reading Desk"):
        named = [e for e in d.find_all(name, showing=False) if e.role != "frame"]
        if named:
            raise Failure("the offline screen gives a screen reader %r (%s)" % (name, [e.role for e in named]))
    d.screenshot("offline")
    d.app.terminate()
    d.app.wait()

    # The web sign-in page: 800 wide, as tall as the screen allows.
    d.start_app(settings={"DevelopmentShowWebviewSignIn": True})
    x, y, w, h = window_of(d, lambda g: g[2] == 800 and g[3] >= screen_h - 60,
                           "the web sign-in window 800 wide and as tall as the screen")
    if abs(x - (screen_w - w) // 2) > 2:
        raise Failure("the web sign-in window is not centred: %s" % ((x, y, w, h),))
    # With the window manager's frame around it (left, right, top, bottom),
    # the window lies on the screen, centred.
    # The window is made anew (an X window of another kind) once the web
    # page's view is in it: it is looked for at every look.
    def outer():
        try:
            wid = d.main_window()
            geometry = d.window_geometry(wid)
            extents = [int(v) for v in re.findall(r"\d+", d.property(wid, "_NET_FRAME_EXTENTS"))]
        except subprocess.CalledProcessError:
            return None
        if not geometry or len(extents) != 4:
            return None
        (x, y, w, h), (left, right, top, bottom) = geometry, extents
        return (x - left, y - top, w + left + right, h + top + bottom)

    def on_screen():
        o = outer()
        return o if o and o[0] >= 0 and o[1] >= 0 and o[0] + o[2] <= screen_w and o[1] + o[3] <= screen_h \
            and abs(o[1] - (screen_h - o[3]) // 2) <= 2 else None
    try:
        wait_for("the web sign-in window with its frame on the screen", on_screen, 10)
    except Failure:
        raise Failure("the web sign-in window with its frame %s does not lie centred on the %d × %d screen"
                      % (outer(), screen_w, screen_h))
    d.screenshot("web-sign-in")


if __name__ == "__main__":
    desktop.run(main, "sign_in_windows_take_their_size")
