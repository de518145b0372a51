"""The home screen's "My Books" header is a Tab stop in the order the screen
shows: Tab on from "Update Library" reaches it, told by its name, after the
recent book and before any card of its strip."""

import desktop
from desktop import Failure, ancestors


def strip_of(element):
    """The name of the strip whose card holds the element, or None."""
    cards = [a for a in [element] + ancestors(element) if a.role == "list item"]
    if not cards:
        return None
    names = [a.name for a in ancestors(cards[0]) if a.name in ("My Books", "Assignments")]
    return names[0] if names else None


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.wait_for_focus()
    for _ in range(20):
        f = d.tab_step()
        if f is not None and f.name == "Update Library":
            break
    else:
        raise Failure("Tab did not reach \"Update Library\" (the focus is on %r)" % d.focused())
    seen = []
    header = None
    for _ in range(60):
        f = d.tab_step()
        if f is None:
            continue
        seen.append((f.role, f.name))
        if f.role == "push button" and f.name.startswith("My Books"):
            header = f
            continue
        strip = strip_of(f)
        if strip == "My Books" and header is None:
            raise Failure("Tab reached a card of the \"My Books\" strip (%r) before its header; the stops: %r"
                          % (f, seen))
        if strip == "My Books" or strip == "Assignments":
            if header is None:
                break
            return
    raise Failure("Tab did not reach the \"My Books\" header; the stops: %r" % seen)


if __name__ == "__main__":
    desktop.run(main, "the_my_books_header_is_a_tab_stop")
