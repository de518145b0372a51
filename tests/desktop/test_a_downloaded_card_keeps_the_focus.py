"""A book of the home screen's "My Books" strip downloaded by keys keeps the
focus: Space on its card's "Download Book" starts the download, and when the
download ends (and its popup has closed on its own) the keys are still on that
book's card, in sight: Return opens that very book, not the shop ("Shop Now")
or another book."""

import desktop
from desktop import Failure, ancestors, wait_for


def card_of(element):
    """The list item of the card that holds the element, or None."""
    if element is None:
        return None
    for e in [element] + ancestors(element):
        if e.role == "list item":
            return e
    return None


def in_strip(card):
    return any(a.name == "My Books" for a in ancestors(card))


def tab_to_cloud_card(d):
    """Tabs on until the focus is on the "Download Book" button of a card of
    the strip whose book is not on the device; its title."""
    for _ in range(60):
        f = d.tab_step()
        card = card_of(f)
        if card is None or not in_strip(card) or f.name != "Download Book":
            continue
        if card.name.startswith("Book card for ") and not card.name.startswith("Book card for downloaded book: "):
            return card.name[len("Book card for "):]
    raise Failure("no card of a book in the cloud took the focus (it is on %r)" % d.focused())


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.wait_for_focus()
    main_window = d.main_window()
    title = tab_to_cloud_card(d)
    d.key("space")
    card = d.find("Book card for downloaded book: " + title, role="list item", timeout=120)
    # The download-complete popup shows, then closes on its own.
    wait_for("the download-complete popup", lambda: [w for w in d.windows() if w != main_window], 30)
    wait_for("the popup to close", lambda: not [w for w in d.windows() if w != main_window], 40)
    library = d.find("Library", role="filler", timeout=10)
    x, y, w, h = card.extents()
    lx, ly, lw, lh = library.extents()
    if y + h <= ly or y >= ly + lh:
        d.screenshot("out-of-sight")
        raise Failure("the downloaded card %r at %r lies out of the library's sight %r" % (
            card, (x, y, w, h), (lx, ly, lw, lh)))
    d.key("Return")
    try:
        d.find_tab(title, timeout=60)
    except Failure:
        d.screenshot("after-return")
        raise Failure("Return after the download did not open %r (the focus is on %r)" % (title, d.focused()))


if __name__ == "__main__":
    desktop.run(main, "a_downloaded_card_keeps_the_focus")
