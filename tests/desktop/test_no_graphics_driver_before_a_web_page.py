"""The start loads no graphics driver and makes no OpenGL context: the web
engine's shared context is made when the first web page shows, and the page
then draws with no warning from Qt."""

import re

import desktop
from contrast import Screen
from desktop import Failure, wait_for

# The driver an OpenGL context brings into the process (Mesa's, behind the
# GLX or EGL dispatch libraries Qt links with).
DRIVER = re.compile(r"/(libGLX_mesa|libEGL_mesa|libgallium|[a-z0-9_]+_dri)[.-][^/]*$")


def drivers(d):
    with open("/proc/%d/maps" % d.app.pid, encoding="utf-8") as f:
        return sorted({m.group(0)[1:] for m in (DRIVER.search(line.strip()) for line in f) if m})


def main(d):
    d.start_app()
    d.sign_in()
    # The library answers: the start is over.
    d.find(role="text", pattern=r"(?i)search library", timeout=60)
    loaded = drivers(d)
    if loaded:
        raise Failure("the start loaded graphics libraries before any web page: %s" % ", ".join(loaded))
    before = d.log_size()
    tab = wait_for("the Explore tab", lambda: d.find_all("Explore", role="push button"), 30)[0]
    d.click_element(tab)
    d.wait_for_log(r"loaded the web engine module", timeout=60, after=before)
    # The page's text draws under the tabs: dark pixels on its white ground.
    _, y, _, h = tab.extents()
    left = d.find("My Library", role="push button", timeout=10).extents()[0]

    def page_text():
        screen = Screen(d)
        top = y + h + 10
        return sum(1 for py in range(top, min(screen.height, top + 200), 2)
                   for px in range(left, min(screen.width, left + 600), 2)
                   if max(screen.pixel(px, py)) < 60)
    wait_for("the web page's text", lambda: page_text() > 100, 60, 0.5)
    d.screenshot("explore")
    if not drivers(d):
        raise Failure("the web page shows with no graphics library loaded: the shared context was not made")
    warned = [line for line in d.app_output().splitlines()
              if re.search(r"Qt WebEngine|AA_ShareOpenGLContexts|QtWebEngineCore::initialize", line)]
    if warned:
        raise Failure("the web engine warned:\n" + "\n".join(warned))


if __name__ == "__main__":
    desktop.run(main, "no-graphics-driver-before-a-web-page")
