"""A wrong password is told to a screen reader as the alert "Email or
password not accepted"; once the user has signed in and the library shows,
that alert no longer shows in the window's tree (a screen reader exploring
the library would otherwise meet it there)."""

import desktop
from desktop import wait_for

REFUSED = "Email or password not accepted"


def main(d):
    d.start_app()
    alerts = d.listen("object:state-changed:showing")
    for password in ("not-the-password", desktop.demo_password()):
        field = d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
        d.click_element(field)
        d.key("ctrl+a")
        d.type("demo")
        d.click_element(d.find(role="password text", timeout=10))
        d.key("ctrl+a")
        d.type(password)
        d.key("Return")
        if password != desktop.demo_password():
            alerts.wait_for("the alert %r" % REFUSED,
                            lambda kind, role, name, detail: role == "alert" and name == REFUSED and detail == 1)
    for step in ("Accept Terms", "Agree"):
        reached = wait_for("the terms or the library", lambda: d.find_all(step, role="push button")
                           or d.find_all("Library"), 60)
        if reached[0].name != step:
            break
        d.click_element(reached[0])
    d.find("Library", timeout=60)
    try:
        wait_for("the alert to leave the library's window", lambda: not d.find_all(REFUSED, role="alert"), 30)
    finally:
        d.screenshot("library")


if __name__ == "__main__":
    desktop.run(main, "a_sign_in_alert_leaves_with_its_form")
