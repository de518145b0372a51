"""The main road by keys alone, as a screen reader follows it: sign in, the
terms, the library, a download, the book opened, read and turned, the
contents to a chapter, the View menu by its letter, a bookmark and back to
it, a search and one of its hits, the notebook's highlights, the flashcards,
printing, the window's keys after it, and signing out. At every step the
focused element's role and name are read from the accessibility bus, and
the step is seen to have happened."""

import re
import time

import desktop
from desktop import Failure, ancestors, wait_for


def reach(d, name=None, pattern=None, role=None, back=False, presses=40):
    """Tab (or Shift-Tab) until the focus is on the element named so."""
    regex = re.compile(pattern) if pattern else None
    last = None
    for _ in range(presses):
        f = d.focused()
        if f is not None and (name is None or f.name == name) and (regex is None or regex.search(f.name)) \
                and role in (None, f.role):
            return f
        if back:
            d.shift_tab_released_first()
        else:
            d.key("Tab")
        # The next element, or the same one when the walk wraps onto it.
        last = f.accessible if f is not None else None
        try:
            wait_for("the focus to move", lambda: (lambda e: e is not None and (last is None or e.accessible != last))(
                d.focused()), 2)
        except Failure:
            pass
    raise Failure("%s never took the focus (it is on %r)" % (name or pattern, d.focused()))


BOOK = "Foundations of Cell Biology"


def page_text(d):
    page = d.find(role="document frame", timeout=20)
    return page.text()


def main(d):
    d.start_app()
    d.track_focus()
    alerts = d.listen("object:state-changed:showing")

    # Sign in.
    d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
    reach(d, role="text", pattern=r"(?i)e-?mail|user", presses=6)
    d.type("demo")
    d.key("Tab")
    d.wait_for_focus("password text")
    d.type(desktop.demo_password())
    d.key("Return")

    # The terms.
    d.find("Accept Terms", role="push button", timeout=60)
    reach(d, "Accept Terms", role="push button", presses=12)
    d.key("Return")
    d.wait_for_focus("push button", "Agree", timeout=30)
    d.key("Return")

    # The library: a book's card downloads and opens.
    d.find("Library", timeout=60)
    reach(d, "Book information for Foundations of Cell Biology", role="push button", presses=40)
    card = reach(d, "Download Book", role="push button", presses=4)
    if "Book card for Foundations of Cell Biology" not in [a.name for a in ancestors(card)]:
        raise Failure("the download button %r is not the card's" % card)
    d.key("space")
    # While it downloads the focus stays on the book's own card (the strip
    # reloads as the download starts), then goes to the download-complete
    # popup's "Open".
    deadline = time.monotonic() + 90
    lost_since = None
    while time.monotonic() < deadline:
        f = d.focused()
        if f is not None and f.name == "Open":
            break
        if f is None:
            lost_since = lost_since or time.monotonic()
            if time.monotonic() - lost_since > 2:
                raise Failure("the focus went nowhere while the book downloaded")
        else:
            lost_since = None
            if f.name != "Open" and "Book card for " + BOOK not in [f.name] + [a.name for a in ancestors(f)]:
                raise Failure("the focus left the card of %s while the book downloaded: %r" % (BOOK, f))
        time.sleep(0.2)
    f = d.wait_for_focus("push button", pattern=r"^(Open|Continue Reading)$", timeout=30)
    before = d.log_size()
    d.key("Return")
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    d.wait_for_focus("document frame", "Foundations of Cell Biology")

    # Read and turn.
    first = page_text(d)
    before = d.log_size()
    d.key("Right")
    d.wait_for_log(r"didNavigate to page", timeout=30, after=before)
    wait_for("the next page's text", lambda: page_text(d) != first, 20)

    def navigated(press, what):
        before = d.log_size()
        d.key(press)
        d.wait_for_log(r"didNavigate to page", timeout=30, after=before)

    def open_panel(name, back=True):
        reach(d, "Open %s Panel" % name, role="push button", back=back, presses=60)
        d.key("space")
        d.find("Close %s Panel" % name, role="push button", timeout=20)

    # The contents to a chapter.
    open_panel("Contents")
    reach(d, role="list item", presses=10)
    d.key("Down")
    chapter = d.wait_for_focus("list item", pattern=r"Chapter 1")
    d.key("Return")
    wait_for("the chapter's page", lambda: "What Is a Cell" in page_text(d), 20)
    # The entry's level opens with it; its back button has the focus.
    d.wait_for_focus("push button", "Back to Contents")

    # Alt+V opens the View menu on its first item; the chapters' submenu
    # under it stays shut, so Down goes on in the View menu.
    d.key("alt+v")
    d.wait_for_focus("menu item", "Table of Contents")
    d.key("Down")
    d.wait_for_focus("menu item", "Show Table of Contents")
    # Escape shuts the menu, a second one leaves the bar.
    d.key("Escape")
    d.wait_for_focus("menu item", "View")
    d.key("Escape")
    d.wait_for_focus("push button", "Back to Contents")

    # A bookmark, and back to it through its menu.
    d.choose_from_menu("b", "Add Bookmark")
    open_panel("Bookmarks")
    mark = reach(d, role="list item", presses=12)
    if not mark.name.startswith("Chapter 1: What Is a Cell?"):
        raise Failure("the bookmark's row reads %r" % mark.name)
    d.key("Return")
    d.wait_for_focus("push button", "View in Book")
    navigated("Return", "the bookmark")

    # Search, and go to a hit.
    d.key("ctrl+f")
    d.wait_for_focus("text", pattern=r"(?i)search")
    d.type("membrane")
    d.key("Return")
    # The hits are list items; the arrows walk them.
    hit = reach(d, role="list item", pattern=r"^[^C].*membrane", presses=10)

    shown = page_text(d)
    d.key("Return")
    wait_for("the hit's page", lambda: page_text(d) != shown and "membrane" in page_text(d), 20)

    # The notebook: its field, then (below it, as Tab goes) a highlight's
    # row, told with its date.
    open_panel("Notebook")
    d.wait_for_focus("text", "Search Notebook")
    reach(d, role="table row", pattern=r"^Highlight, created on: ", presses=12)

    # The flashcards: Tab reaches the panel's first control.
    open_panel("Flashcards")
    reach(d, "Add deck", role="push button", presses=20)

    # Sign out: F10 opens the menus, Right goes to File.
    d.key("F10")
    d.wait_for_focus("menu item", pattern=r"^About")
    d.key("Right")
    d.wait_for_focus("menu item", pattern=r"^Open")
    d.walk_menu_to("Sign Out")
    d.key("Return")
    f = d.wait_for_focus("push button")
    if "Sign Out" not in f.name and not d.find_all(pattern=r"(?i)sign out"):
        raise Failure("signing out asks nothing: the focus is on %r" % f)
    d.key("Escape")
    d.wait_for_focus()

    # Print.
    d.key("ctrl+p")
    d.find("Print", role="dialog", timeout=20)
    f = d.wait_for_focus()
    if "Print" not in [a.name for a in ancestors(f)]:
        raise Failure("the focus is outside the print dialog: %r" % f)
    d.key("Escape")
    wait_for("the print dialog to close", lambda: not d.find_all("Print", role="dialog"), 10)
    # The keys come back to the window, where the focus was: F10 opens the
    # menus, and two Escapes give the focus back.
    d.wait_for_focus("push button", "Add deck")
    d.key("F10")
    d.wait_for_focus("menu item", pattern=r"^About")
    d.key("Escape")
    d.wait_for_focus("menu item", "Reading Desk")
    d.key("Escape")
    d.wait_for_focus("push button", "Add deck")

    # Sign out, for good this time: the sign-in form comes back.
    d.key("alt+f")
    d.wait_for_focus("menu item", pattern=r"^Open")
    d.walk_menu_to("Sign Out")
    d.key("Return")
    d.wait_for_focus("push button", "Sign Out")
    d.key("Return")
    d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
    d.wait_for_focus("text", pattern=r"(?i)e-?mail|user")




if __name__ == "__main__":
    desktop.run(main, "the_whole_road_by_keys")
