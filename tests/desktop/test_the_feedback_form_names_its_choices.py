"""The "Tell Us More" form, reached by Help > Send Feedback... and Unhappy >
Tell Us More with real keys: its category pop-up takes the focus before
anything is chosen, so it shows no text; a screen reader hears it by the
heading that labels it, "Select a category". Once "Book Issues" is chosen,
the affected-book pop-up shows, and Tab reaches it labelled by its own
heading, "Select the affected book"."""

import desktop
from desktop import Atspi, Failure


def labels(element):
    """The names of the elements a screen reader is told label this one."""
    names = []
    for relation in element.accessible.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def main(d):
    d.start_app()
    d.sign_in()
    d.track_focus()
    d.choose_from_menu("h", "Send Feedback")
    d.wait_for_focus("push button", "Unhappy")
    d.key("space")
    d.wait_for_focus("push button", "Tell Us More")
    d.key("space")
    category = d.wait_for_focus("combo box")
    if labels(category) != ["Select a category"]:
        d.screenshot("category")
        raise Failure("the category pop-up %r is labelled by %r, not 'Select a category'"
                      % (category.name, labels(category)))

    # Down on the closed pop-up chooses the next category: Kudos, then
    # Book Issues, which shows the book pop-up.
    book = None
    for _ in range(4):
        d.key("Down")
        try:
            book = d.find(role="label", pattern="^Select the affected book$", timeout=5)
            break
        except Failure:
            continue
    if book is None:
        raise Failure("no book pop-up showed after choosing the categories by Down")
    d.key("Tab")
    focused = d.wait_for_focus("combo box")
    if focused.extents()[1] <= book.extents()[1]:
        raise Failure("Tab reached %r at %s, not the pop-up under %s" % (focused, focused.extents(), book.extents()))
    if labels(focused) != ["Select the affected book"]:
        raise Failure("the book pop-up %r is labelled by %r, not 'Select the affected book'"
                      % (focused.name, labels(focused)))
    d.screenshot("book")
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_feedback_form_names_its_choices")
