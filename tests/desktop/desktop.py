"""Helpers for the tests that run the real application on a real X desktop.

Each test gets its own X server (Xvfb), window manager (openbox), session
D-Bus with the accessibility bus, and data folders. Input is real X input
(xdotool, through the XTEST extension); what the application shows is read
through what it exposes: its accessibility tree (AT-SPI), its windows as the
X server knows them, and its log. Nothing here sleeps for a fixed time:
every wait is for a state, with a bounded time-out.
"""

import contextlib
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%(runtime)s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%(services)s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=30.0, interval=0.05):
    """Calls probe until it answers something true and returns that; fails
    naming `what` when it has not within the time-out."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except (gi.repository.GLib.Error, subprocess.CalledProcessError):
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def demo_password():
    with open(os.path.join(SOURCE, "resources", "demo", "demo-password"), encoding="utf-8") as f:
        return f.read().strip()


class Element:
    """An element of the application's accessibility tree."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def name(self):
        return self.accessible.get_name() or ""

    @property
    def role(self):
        return self.accessible.get_role_name() or ""

    def states(self):
        state_set = self.accessible.get_state_set()
        return {s.value_nick for s in Atspi.StateType.__enum_values__.values() if state_set.contains(s)}

    def showing(self):
        return {"showing", "visible"} <= self.states()

    def extents(self):
        """(x, y, width, height) in screen coordinates."""
        r = self.accessible.get_extents(Atspi.CoordType.SCREEN)
        return (r.x, r.y, r.width, r.height)

    def center(self):
        x, y, w, h = self.extents()
        return (x + w // 2, y + h // 2)

    def text(self):
        try:
            t = self.accessible.get_text_iface()
            return t.get_text(0, t.get_character_count()) if t else ""
        except gi.repository.GLib.Error:
            return ""

    def __repr__(self):
        return "<%s %r>" % (self.role, self.name)


def ancestors(element):
    """The elements that hold element, nearest first."""
    found, node = [], element.accessible
    for _ in range(40):
        node = node.get_parent()
        if node is None:
            break
        found.append(Element(node))
    return found


class Listener:
    """Events of the accessibility bus as a screen reader hears them: (kind,
    role of the source, name of the source, detail) in the order they came."""

    def __init__(self, *kinds):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.events = []
        self.last_focused = None
        self.listener = Atspi.EventListener.new(self._heard)
        for kind in kinds:
            self.listener.register(kind)

    def _heard(self, event):
        role = name = ""
        with contextlib.suppress(Exception):
            role = event.source.get_role_name() or ""
            name = event.source.get_name() or ""
        self.events.append((event.type, role, name, event.detail1))
        if event.detail1 == 1 and event.type.startswith("object:state-changed:focused"):
            self.last_focused = event.source

    def pump(self):
        while self.context.iteration(False):
            pass
        return self.events

    def wait_for(self, what, match, timeout=20):
        """Waits for an event for which match(kind, role, name, detail) is
        true; answers it."""
        def probe():
            for e in self.pump():
                if match(*e):
                    return e
            return None
        try:
            return wait_for(what, probe, timeout)
        except Failure:
            raise Failure("%s; heard %r" % (what, self.events[-20:]))


class Desktop:
    """A private X desktop with the application running on it."""

    def __init__(self, app, name, width=1440, height=900):
        self.app_path = app
        self.name = name
        self.size = (width, height)
        self.root = tempfile.mkdtemp(prefix="rd-desktop-%s-" % name)
        self.env = dict(os.environ)
        for var in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                    "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "XAUTHORITY"):
            self.env.pop(var, None)
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[var] = path
        self.processes = []
        self.app = None
        self.stderr_path = os.path.join(self.root, "app-stderr.txt")
        self.screenshots = os.environ.get("RD_DESKTOP_SCREENSHOTS", "")

    # ---- set-up ---------------------------------------------------------

    def __enter__(self):
        try:
            self._start_x()
            self._start_bus()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.report(value)
        self.close()
        return False

    def _spawn(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self.processes.append(p)
        return p

    def _start_x(self):
        read, write = os.pipe()
        w, h = self.size
        self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (w, h),
                     "-nolisten", "tcp", "-noreset", "+extension", "XTEST"],
                    pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_bus(self):
        # A session bus that starts only the accessibility bus: no keyring or
        # other desktop service comes up to ask the user anything.
        services = os.path.join(self.root, "dbus-services")
        os.makedirs(services)
        for name in glob.glob("/usr/share/dbus-1/services/org.a11y.*.service"):
            shutil.copy(name, services)
        config = os.path.join(self.root, "session-bus.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(SESSION_BUS_CONFIG % {"runtime": self.env["XDG_RUNTIME_DIR"], "services": services})
        out = subprocess.check_output(["dbus-daemon", "--config-file=" + config, "--fork", "--print-address=1",
                                       "--print-pid=1"], env=self.env, text=True).split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.bus_pid = int(out[1])
        # This process talks to the same accessibility bus as the application.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"
        Atspi.init()

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))

    def start_app(self, *args, settings=None):
        """Starts the application with the user defaults given (merged over
        a default-reader question already answered)."""
        import json
        defaults = {"DefaultEPUBPromptShown": True}
        defaults.update(settings or {})
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "reading-desk")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "com.example.readingdesk.json"), "w", encoding="utf-8") as f:
            json.dump(defaults, f)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.stderr_file = open(self.stderr_path, "wb")
        self.app = self._spawn([self.app_path, *args], stdout=self.stderr_file, stderr=subprocess.STDOUT)
        return self.app

    def run_second_start(self, *args, timeout=30, cwd=None):
        """Starts the binary again, as the desktop does when a file is opened
        with it: it hands its arguments to the running one and ends. Answers
        its exit status and output; fails when it has not ended within the
        time-out (it is then killed with whatever it started)."""
        output = os.path.join(self.root, "second-start-%d.txt" % len(self.processes))
        with open(output, "wb") as out:
            p = subprocess.Popen([self.app_path, *args], env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                status = p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(p.pid, signal.SIGKILL)
                p.wait()
                raise Failure("the second start did not end within %d s" % timeout)
        with open(output, "rb") as f:
            return status, f.read().decode("utf-8", "replace")

    def hand_over(self, path, title, cwd=None):
        """Hands a book to a second start and waits until the running one
        has opened it in a tab titled title."""
        before = self.log_size()
        status, output = self.run_second_start(path, cwd=cwd)
        if status != 0:
            raise Failure("the second start ended with %d:\n%s" % (status, output))
        self.wait_for_log(r"Opened Book", timeout=60, after=before)
        self.find_tab(title, timeout=30)

    def fixture(self, name, file_name):
        """Writes one of the test books of epubgen (textbook, short-chapters,
        closing-page, …) into a folder of this desktop; answers its path."""
        folder = os.path.join(self.root, "files")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, file_name)
        epubgen = os.environ.get("RD_EPUBGEN") or os.path.join(
            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(self.app_path)))),
            "tools", "epubgen", "epubgen")
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        subprocess.run([epubgen, "--fixture", name, path], env=env, check=True, stdout=subprocess.DEVNULL,
                       timeout=120)
        return path

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(p.pid, signal.SIGTERM)
        for p in reversed(self.processes):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        if getattr(self, "bus_pid", None):
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.bus_pid, signal.SIGTERM)
        if getattr(self, "stderr_file", None):
            self.stderr_file.close()
        if not os.environ.get("RD_DESKTOP_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def report(self, error):
        import traceback
        print("FAILED: %s" % error, file=sys.stderr)
        traceback.print_exc()
        with contextlib.suppress(Exception):
            self.screenshot("failure")
        with contextlib.suppress(Exception):
            print("---- application output ----\n" + self.app_output()[-4000:], file=sys.stderr)
        with contextlib.suppress(Exception):
            print("---- application log (end) ----\n" + self.log()[-6000:], file=sys.stderr)

    # ---- X ----------------------------------------------------------------

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=20).stdout

    def key(self, *keys):
        """Real key presses (XTEST) to whatever window has the focus."""
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "20", text)

    def click(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def click_element(self, element):
        x, y = element.center()
        self.click(x, y)

    def windows(self):
        """The application's mapped top-level windows: {id: (x, y, w, h)}."""
        if not self.app:
            return {}
        out = self.x("xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid))
        result = {}
        for wid in out.split():
            geometry = self.window_geometry(wid)
            if geometry:
                result[wid] = geometry
        return result

    def window_geometry(self, wid):
        try:
            out = self.x("xwininfo", "-id", wid)
        except subprocess.CalledProcessError:
            return None
        values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s*(-?\d+)",
                                 out, re.M))
        if len(values) < 4 or "IsViewable" not in out:
            return None
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def property(self, wid, name):
        return self.x("xprop", "-id", wid, name)

    def main_window(self):
        """The X window of the application's largest mapped window."""
        found = wait_for("the main window", self.windows, 60)
        return max(found, key=lambda wid: found[wid][2] * found[wid][3])

    def desktop_entry_value(self, key):
        """A value of the desktop entry the build installs."""
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(self.app_path))))
        for entry in glob.glob(os.path.join(build, "resources", "desktop", "*.desktop")):
            with open(entry, encoding="utf-8") as f:
                for line in f:
                    if line.startswith(key + "="):
                        return line.split("=", 1)[1].strip()
        raise Failure("the desktop entry has no " + key)

    def active_window(self):
        return self.x("xdotool", "getactivewindow").strip()

    def screenshot(self, label):
        if not self.screenshots:
            return None
        os.makedirs(self.screenshots, exist_ok=True)
        path = os.path.join(self.screenshots, "%s-%s.png" % (self.name, label))
        self.x("import", "-window", "root", path)
        return path

    # ---- the application ---------------------------------------------------

    def app_output(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def log(self):
        files = sorted(glob.glob(os.path.join(self.env["XDG_DATA_HOME"], "*", "Logs", "*.log")))
        text = ""
        for name in files:
            with open(name, "rb") as f:
                text += f.read().decode("utf-8", "replace")
        return text

    def wait_for_log(self, pattern, timeout=30, after=0):
        """Waits until the log holds a line matching the pattern (at or after
        offset `after`); answers the match's end offset."""
        regex = re.compile(pattern)

        def probe():
            m = regex.search(self.log(), after)
            return m.end() if m else None
        return wait_for("the log line /%s/" % pattern, probe, timeout)

    def qt_warnings(self):
        """Qt's warnings on the application's standard error (a warning is
        a fault)."""
        pattern = re.compile(r"^(Q[A-Z][A-Za-z]*::|qt\.[a-z.]+: |QPainter|QLayout|QWidget|QObject)")
        return [line for line in self.app_output().splitlines() if pattern.search(line)]

    def log_size(self):
        return len(self.log())

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            if child is None:
                continue
            with contextlib.suppress(gi.repository.GLib.Error):
                if child.get_process_id() == self.app.pid:
                    # Names and states are read fresh each time: the tree
                    # changes under the test.
                    child.set_cache_mask(Atspi.Cache.NONE)
                    child.clear_cache()
                    return child
        return None

    def find_all(self, name=None, role=None, showing=True, root=None, pattern=None):
        """Elements of the application by exact name or name pattern and role."""
        start = root.accessible if root else self.application()
        if start is None:
            return []
        found = []
        regex = re.compile(pattern) if pattern else None

        def visit(node, depth):
            if node is None or depth > 60:
                return
            try:
                n = node.get_name() or ""
                r = node.get_role_name() or ""
                count = node.get_child_count()
            except gi.repository.GLib.Error:
                return
            element = Element(node)
            shows = element.showing() or depth == 0
            # What does not show has nothing showing inside; the menus are
            # searched only for menu items.
            if showing and not shows:
                return
            if r == "menu bar" and role not in ("menu item", "menu bar"):
                return
            if (name is None or n == name) and (role is None or r == role) and (regex is None or regex.search(n)):
                found.append(element)
            for i in range(count):
                try:
                    visit(node.get_child_at_index(i), depth + 1)
                except gi.repository.GLib.Error:
                    pass
        visit(start, 0)
        return found

    def find(self, name=None, role=None, timeout=30, **kw):
        """Waits for a showing element of that name (and role)."""
        what = "%s %r" % (role or "element", name if name is not None else kw.get("pattern"))
        # Each look walks the tree through the application's main thread:
        # look twice a second, not more, so as not to keep it from its work.
        return wait_for(what, lambda: (self.find_all(name, role, **kw) or [None])[0], timeout, interval=0.5)

    def dump(self, root=None):
        """The tree as text, for writing tests."""
        lines = []

        def visit(node, depth):
            if node is None or depth > 40:
                return
            e = Element(node)
            if e.role == "menu bar" or (depth and not e.showing()):
                return
            lines.append("  " * depth + "%s %r %s" % (e.role, e.name, e.extents()))
            for i in range(node.get_child_count()):
                visit(node.get_child_at_index(i), depth + 1)
        visit(root.accessible if root else self.application(), 0)
        return "\n".join(lines)

    def track_focus(self):
        """From now on the focus is read as a screen reader follows it: from
        the bus's focus events (much quicker than a walk of the tree)."""
        self.focus_events = Listener("object:state-changed:focused")

    def focused(self):
        """The element that has the keyboard focus, as a screen reader reads
        it (menus and popups included); None when nothing has it."""
        if getattr(self, "focus_events", None) is not None:
            self.focus_events.pump()
            source = self.focus_events.last_focused
            if source is None:
                return None
            with contextlib.suppress(Exception):
                source.clear_cache()
            element = Element(source)
            try:
                return element if "focused" in element.states() else None
            except gi.repository.GLib.Error:
                return None
        app = self.application()
        if app is None:
            return None
        found = []

        def visit(node, depth):
            if node is None or depth > 60 or found:
                return
            try:
                element = Element(node)
                states = element.states()
                count = node.get_child_count()
            except gi.repository.GLib.Error:
                return
            if depth and "showing" not in states:
                return
            if "focused" in states:
                found.append(element)
                return
            for i in range(count):
                with contextlib.suppress(gi.repository.GLib.Error):
                    visit(node.get_child_at_index(i), depth + 1)
        visit(app, 0)
        return found[0] if found else None

    def wait_for_focus(self, role=None, name=None, pattern=None, timeout=20):
        """Waits until the focused element has that role and name (or a name
        matching the pattern); answers it."""
        regex = re.compile(pattern) if pattern else None

        def probe():
            e = self.focused()
            if e is None:
                return None
            if role is not None and e.role != role:
                return None
            if name is not None and e.name != name:
                return None
            if regex is not None and not regex.search(e.name):
                return None
            return e
        what = "the focus on %s %r" % (role or "an element", name if name is not None else pattern)
        try:
            return wait_for(what, probe, timeout, interval=0.2)
        except Failure:
            raise Failure("%s (it is on %r)" % (what, self.focused()))

    def set_reading_mode(self, aa, mode):
        """Chooses a reading mode ("Day", "Night", …) in View Options, opened
        by its "Aa" button aa, and closes View Options by Escape."""
        self.click_element(aa)
        self.click_element(self.find(role="radio button", pattern="^%s," % mode, timeout=20))
        wait_for("the %s mode" % mode, lambda: self.find_all(role="radio button", pattern="^%s, selected" % mode), 20)
        self.key("Escape")
        wait_for("View Options to close", lambda: not self.find_all(role="radio button", pattern="^Day,"), 20)

    def choose_from_menu(self, letter, item):
        """Opens a menu bar's menu by Alt and its letter, walks Down to the
        item whose name starts with item and chooses it by Return."""
        self.key("alt+" + letter)
        self.wait_for_focus("menu item")
        self.walk_menu_to(item)
        self.key("Return")

    def walk_menu_to(self, item, presses=30):
        """Walks an open menu by Down to the item whose name starts with
        item; the focused menu item."""
        for _ in range(presses):
            f = self.focused()
            if f is not None and f.name.startswith(item):
                break
            self.key("Down")
            self.wait_for_focus("menu item")
        return self.wait_for_focus("menu item", pattern="^" + re.escape(item))

    def shift_tab_released_first(self):
        """Shift-Tab as fast typists type it: Shift goes up before Tab."""
        self.x("xdotool", "keydown", "shift", "keydown", "Tab", "keyup", "shift", "keyup", "Tab")

    def tab_step(self, back=False):
        """One Tab (Shift+Tab, Shift let go first); the element the focus
        moved to, or where it stayed (a loop of one stop)."""
        before = self.focused()
        if back:
            self.shift_tab_released_first()
        else:
            self.key("Tab")
        try:
            return wait_for("the focus to move", lambda: (lambda f: f if f is not None and (
                before is None or f.accessible != before.accessible) else None)(self.focused()), 3)
        except Failure:
            return self.focused()

    def shift_tab_held(self):
        """Shift-Tab with Shift held until Tab is up."""
        self.x("xdotool", "keydown", "shift", "keydown", "Tab", "keyup", "Tab", "keyup", "shift")

    def listen(self, *kinds):
        """A screen reader's event listener on the accessibility bus for the
        event kinds given ("object:state-changed:showing", ...)."""
        return Listener(*kinds)

    # ---- roads every test takes ------------------------------------------

    def demo_books(self):
        """(path, title) of the demo catalogue's EPUB books, in its order."""
        import json
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(self.app_path))))
        folder = os.path.join(build, "catalogue", "demo")
        with open(os.path.join(folder, "books.json"), encoding="utf-8") as f:
            books = json.load(f)["books"]
        return [(os.path.join(folder, "cloud", b["file"]), b["title"]) for b in books
                if b["file"].endswith(".epub")]

    def click_within(self, element, viewport):
        """Clicks the part of an element that shows inside a viewport element
        (a scrolled list shows only some of its items); answers False when
        none of it shows."""
        x, y, w, h = element.extents()
        vx, vy, vw, vh = viewport.extents()
        left, top = max(x, vx), max(y, vy)
        right, bottom = min(x + w, vx + vw), min(y + h, vy + vh)
        if right - left < 8 or bottom - top < 8:
            return False
        self.click((left + right) // 2, (top + bottom) // 2)
        return True

    def open_book(self, title="Foundations of Cell Biology"):
        """Downloads a book of the library from its card and opens it with a
        click on the card; waits until its tab shows a page and answers the
        tab's "Aa" button."""
        library = self.find("Library", role="filler", timeout=30)
        card = self.find("Book card for " + title, role="frame", timeout=30)
        if not self.click_within(card, library):
            raise Failure("the card of %s does not show" % title)
        # The book's card in the strip it was clicked in; the screen keeps
        # its place when the download ends, and the book's card in another
        # strip may lie outside the library's sight.
        self.find("Book card for downloaded book: " + title, role="frame", timeout=120)
        before = self.log_size()
        if not any(self.click_within(c, library)
                   for c in self.find_all("Book card for downloaded book: " + title, role="frame")):
            raise Failure("the card of the downloaded %s does not show" % title)
        self.wait_for_log(r"Opened Book", timeout=60, after=before)
        self.wait_for_log(r"didNavigate to page", timeout=60, after=before)
        return self.find("View options", role="push button", timeout=30)

    def find_tab(self, title, timeout=30):
        """The close cross of the book tab of that title."""
        return self.find("Close " + title, role="push button", timeout=timeout)

    def tabs(self):
        return [e.name[len("Close "):] for e in self.find_all(role="push button", pattern=r"^Close ")]

    def sign_in(self, user="demo"):
        """Signs in on the native form and waits for the library."""
        field = self.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
        self.click_element(field)
        self.type(user)
        password = self.find(role="password text", timeout=10)
        self.click_element(password)
        self.type(demo_password())
        self.key("Return")
        # A new user accepts the terms of use first, and confirms it.
        for step in ("Accept Terms", "Agree"):
            reached = wait_for("the terms or the library", lambda: self.find_all(step, role="push button")
                               or self.find_all("Library"), 60)
            if reached[0].name != step:
                break
            self.click_element(reached[0])
        return self.find("Library", timeout=60)


def run(test, name):
    """Runs one test on a desktop of its own; the exit status is the result."""
    app = os.environ.get("RD_APP") or os.path.join(SOURCE, "build", "src", "app", "reading-desk")
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "dbus-daemon"):
        if not shutil.which(tool):
            print("the desktop tests need %s (scripts/setup.sh installs it)" % tool, file=sys.stderr)
            sys.exit(1)
    try:
        with Desktop(app, name) as d:
            test(d)
            problems = d.qt_warnings()
            if problems:
                raise Failure("the application warned:\n" + "\n".join(problems))
    except Failure:
        # The desktop has reported it, with its log and a screenshot.
        sys.exit(1)
    print("passed")
