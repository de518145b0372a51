"""The tip that a book shows under its "Aa" button at its first opening is
told to a screen reader by what it says, not as "View Options"."""

import desktop
from desktop import Failure

TIP = ("We\u2019ve added new features to enhance your reading view. "
       "Select the Aa to make adjustments!")


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    tips = d.find_all(role="tool tip")
    if not tips:
        tips = [d.find(role="tool tip", timeout=20)]
    names = [t.name for t in tips]
    d.screenshot("tip")
    if TIP not in names:
        raise Failure("the tips are named %r, not %r" % (names, TIP))


if __name__ == "__main__":
    desktop.run(main, "a_tip_is_named_by_its_text")
