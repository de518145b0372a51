"""Ctrl+F in a book puts the keys into the Search panel's field, and they stay
there while a screen reader runs: what the user types is searched for, and the
panel's title is never shown or told as selected text."""

import desktop
from desktop import Failure, wait_for


def selections(element):
    text = element.accessible.get_text_iface()
    return text.get_n_selections() if text else 0


def main(d):
    d.start_app()
    d.track_focus()
    d.sign_in()
    d.open_book()
    d.key("ctrl+f")
    field = d.wait_for_focus("text", pattern=r"(?i)search")
    if field.text():
        raise Failure("the search field holds %r before anything was typed" % field.text())
    # A screen reader's focus on the title comes a moment after the panel
    # shows; the keys must still be in the field then.
    try:
        moved = wait_for("the focus leaving the search field", lambda: (
            lambda f: f is not None and f.accessible != field.accessible and f)(d.focused()), 4)
        raise Failure("after Ctrl+F the focus went on to %r" % moved)
    except Failure as e:
        if "went on" in str(e):
            raise
    d.type("cell")
    wait_for("the typed word in the search field", lambda: field.text() == "cell", 10)
    d.wait_for_focus("text", field.name)
    titles = [t for t in d.find_all(pattern=r"^Search$") if t.role not in ("push button", "menu item")]
    for title in titles:
        if selections(title):
            raise Failure("the panel's title %r is told as selected text" % title)


if __name__ == "__main__":
    desktop.run(main, "find_types_into_the_search_field")
