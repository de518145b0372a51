"""Offline the library lists the account's books as the last list left them:
the downloaded book's tab is reopened and its page reads, the books in the
cloud say they need a connection, no question is raised unasked, and the
history of open books is kept. The network coming back while the program
runs refreshes the list; Classes offline says so in the window."""

import json
import os
import re

import desktop
from desktop import Failure, wait_for

TITLE = "Foundations of Cell Biology"


def settings_path(d):
    return os.path.join(d.env["XDG_CONFIG_HOME"], "reading-desk", "com.example.readingdesk.json")


def set_override(d, value):
    """Changes the connection override in the settings file of the running
    program, as a user's tool would (written aside, then moved in place)."""
    path = settings_path(d)
    with open(path, encoding="utf-8") as f:
        settings = json.load(f)
    if value is None:
        settings.pop("ReachabilityOverride", None)
    else:
        settings["ReachabilityOverride"] = value
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(settings, f)
    os.replace(path + ".new", path)


def cards(d):
    return [e.name for e in d.find_all(role="frame", pattern=r"^Book card for ")]


def offline_start(d):
    """Quits cleanly and starts again without a network; answers the log
    size before the start."""
    d.app.terminate()
    d.app.wait()
    before = d.log_size()
    d.start_app(settings={"ReachabilityOverride": "none"})
    # The tab open at the quit is reopened and shows its page.
    d.find_tab(TITLE, timeout=60)
    d.wait_for_log(r"didNavigate to page", timeout=60, after=before)
    return before


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book(TITLE)

    for start in ("first", "second"):
        before = offline_start(d)
        d.click_element(d.find("Library", role="push button", timeout=10))
        # The last book read leads the home screen, ready to continue; the
        # account's other books follow in the cloud.
        try:
            shown = wait_for("the account's books offline (%s start)" % start,
                             lambda: len(cards(d)) >= 4 and cards(d), 30)
        except Failure:
            raise Failure("offline the library shows the cards %s" % cards(d))
        d.find("Last read book: " + TITLE, role="filler", timeout=10)
        d.find("Continue Reading", role="push button", timeout=10)
        if any("downloaded book" in n for n in shown):
            raise Failure("offline a book in the cloud shows as downloaded: %s" % shown)
        counts = re.findall(r"unfilteredBooklist count: (\d+)", d.log()[before:])
        if not counts or counts[-1] == "0":
            raise Failure("offline the library was published empty (%s)" % counts)
        # Nothing is asked unasked, and the library tab stays chosen.
        if d.find_all(role="alert") or d.find_all("Please connect to a network and try again."):
            raise Failure("offline the start raised a question")
        d.screenshot("offline-library-%s" % start)

    # A book in the cloud says it needs a connection.
    library = d.find("Library", role="filler", timeout=10)
    other = [e for e in d.find_all(role="frame", pattern=r"^Book card for (?!downloaded)")]
    if not any(d.click_within(e, library) for e in other):
        raise Failure("no card of a book in the cloud shows")
    wait_for("the question that the book needs a connection",
             lambda: d.find_all(pattern=r"needs a network connection to download"), 30)
    d.screenshot("offline-download")
    d.click_element(d.find("No", role="push button", timeout=10))

    # Classes offline says so in the window.
    classes = d.find_all("Classes", role="push button")
    if classes:
        d.click_element(classes[0])
        wait_for("the offline notice in the window", lambda: d.find_all("You are offline"), 10)

    # The network comes back: the list is refreshed, and the program's own
    # settings writes meanwhile leave the change made in the file as it is;
    # it goes again: followed. Each change is written once.
    before = d.log_size()
    set_override(d, None)
    d.wait_for_log(r"the network is back: the library is refreshed", timeout=30, after=before)
    d.wait_for_log(r"Notification: Library Update Complete", timeout=30, after=before)
    if re.search(r"connection override now none", d.log()[before:]):
        raise Failure("the program's settings write put the removed connection override back")
    with open(settings_path(d), encoding="utf-8") as f:
        if "ReachabilityOverride" in json.load(f):
            raise Failure("the removed connection override is back in the settings file")
    before = d.log_size()
    set_override(d, "none")
    d.wait_for_log(r"connection override now none", timeout=30, after=before)

if __name__ == "__main__":
    desktop.run(main, "the_library_offline")
