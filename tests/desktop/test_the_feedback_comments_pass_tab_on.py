"""The "Tell Us More" form by real keys: the category pop-up's list, opened
by Alt+Down, is named by its heading "Select a category"; once "Kudos" is
chosen, Tab reaches the comment field, named by its placeholder "Enter your
comments here". Tab there moves on to "Submit" (no tab is typed into the
comments) and Shift+Tab, Shift let go first, comes back to the field and
then to the category pop-up, which tells its choice."""

import desktop
from desktop import Failure


def main(d):
    d.start_app()
    d.sign_in()
    d.track_focus()
    d.choose_from_menu("h", "Send Feedback")
    d.wait_for_focus("push button", "Unhappy")
    d.key("space")
    d.wait_for_focus("push button", "Tell Us More")
    d.key("space")
    d.wait_for_focus("combo box", "Select a category")

    # The open list is told by the heading too; the arrows walk it to its
    # first category, Kudos, which Return chooses and which shows the
    # comments.
    d.key("alt+Down")
    d.wait_for_focus("list", "Select a category")
    d.key("Down")
    for _ in range(4):
        if d.wait_for_focus("list item").name == "Kudos":
            break
        d.key("Up")
    d.wait_for_focus("list item", "Kudos")
    d.key("Return")
    # The chosen pop-up tells its choice, labelled by its heading.
    d.wait_for_focus("combo box", "Kudos")
    d.find(role="text", name="Enter your comments here", timeout=20)

    steps = [
        (False, "text", "Enter your comments here"),
        (False, "push button", "Submit"),
        (True, "text", "Enter your comments here"),
        (True, "combo box", "Kudos"),
    ]
    for back, role, name in steps:
        reached = d.tab_step(back)
        if reached is None or (reached.role, reached.name) != (role, name):
            d.screenshot("step")
            raise Failure("%s reached %r, not %s %r" % ("Shift+Tab" if back else "Tab", reached, role, name))
        if (role, name) == ("text", "Enter your comments here") and not back:
            d.type("Good book")
    field = d.find(role="text", name="Enter your comments here")
    if field.text() != "Good book":
        raise Failure("the comments hold %r, not 'Good book'" % field.text())
    d.screenshot("comments")
    d.key("Escape")


if __name__ == "__main__":
    desktop.run(main, "the_feedback_comments_pass_tab_on")
