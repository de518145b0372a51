"""A book handed over again by a second start asks "Import book"; while the
question waits the second start has long ended, and the program lives
through either answer (it used to crash in the hand-over's socket, deleted
while the question ran)."""

import time

import desktop
from desktop import Failure

TITLE = "A Closing Page"


def answer_import_question(d, button):
    before = d.log_size()
    status, output = d.run_second_start(d.book)
    if status != 0:
        raise Failure("the second start ended with %d:\n%s" % (status, output))
    d.find(pattern=r"File .* already exists, do you want to overwrite it\?", timeout=30)
    # The second start has hung up by now; the question stays a while, as a
    # user reads it.
    time.sleep(2)
    if d.app.poll() is not None:
        raise Failure("the program ended while the question showed")
    d.screenshot("import-question-" + button.lower())
    d.click_element(d.find(button, role="push button", timeout=10))
    d.wait_for_log(r"askQuestion: Import book - returning %s" % ("true" if button == "Yes" else "false"),
                   timeout=10, after=before)
    return before


def main(d):
    d.book = d.fixture("closing-page", "closing.epub")
    d.start_app()
    d.sign_in()
    d.hand_over(d.book, TITLE)

    answer_import_question(d, "No")
    time.sleep(1)
    if d.app.poll() is not None:
        raise Failure("the program ended after No (status %s)" % d.app.poll())
    d.find_tab(TITLE, timeout=10)

    before = answer_import_question(d, "Yes")
    d.wait_for_log(r"Opened Book", timeout=60, after=before)
    d.find_tab(TITLE, timeout=30)
    if d.app.poll() is not None:
        raise Failure("the program ended after Yes (status %s)" % d.app.poll())


if __name__ == "__main__":
    desktop.run(main, "handed_over_again")
