"""Repeated wrong passwords in the sign-in form end in a message that says to
wait."""

import desktop
from desktop import Failure, wait_for


def main(d):
    d.start_app()
    # Wrong passwords, as a guesser would type them, until the form says to
    # wait.
    field = d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
    d.click_element(field)
    d.type("demo")
    message = None
    d.click_element(d.find(role="password text", timeout=30))
    for attempt in range(8):
        # After a failure the keyboard is back in the password field.
        wait_for("the password field", lambda: [e for e in d.find_all(role="password text")
                                                if "focused" in e.states()], 30)
        d.key("ctrl+a")
        d.type("wrong guess %d" % attempt)
        d.key("Return")
        shown = wait_for("the sign-in error",
                         lambda: d.find_all(pattern=r"not accepted|Too many", role="label"), 60)
        message = shown[0].name
        if message.startswith("Too many"):
            break
    d.screenshot("held")
    if message != "Too many failed attempts. Please wait a minute and try again.":
        raise Failure("after repeated wrong passwords the form says %r" % message)


if __name__ == "__main__":
    desktop.run(main, "sign-in-held")
