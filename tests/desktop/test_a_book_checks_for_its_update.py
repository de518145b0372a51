"""A book opened from the library asks the library whether a newer version
exists (silently: no update here, nothing shows), and Book > Check for Book
Update asks again at the user's request and answers with an alert."""

import desktop
from desktop import Failure, wait_for

ANSWER = "No book update available at this time."


def main(d):
    d.start_app()
    d.sign_in()
    before = d.log_size()
    d.open_book()
    # The routine check when the book opens, with its errors kept quiet.
    d.wait_for_log(r"checkForBookUpdate\([^,]+,false\)", after=before, timeout=20)
    if d.find_all(pattern=r"No book update available"):
        raise Failure("the routine check showed its answer")

    before = d.log_size()
    menu = d.find("Book", role="menu item", timeout=10)
    d.click_element(menu)
    item = d.find("Check for Book Update", role="menu item", timeout=10)
    d.click_element(item)
    d.wait_for_log(r"checkForBookUpdate\([^,]+,true\)", after=before, timeout=20)
    answer = d.find(pattern=r"^" + ANSWER.replace(".", r"\.") + "$", timeout=20)
    d.screenshot("update-answer")
    if answer.name != ANSWER:
        raise Failure("the answer reads %r" % answer.name)
    d.key("Return")
    wait_for("the answer to close", lambda: not d.find_all(pattern=r"No book update available"), 15,
             interval=0.5)


if __name__ == "__main__":
    desktop.run(main, "a_book_checks_for_its_update")
