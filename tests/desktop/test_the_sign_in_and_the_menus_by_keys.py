"""The sign-in form, the terms and the menu bar by keys alone, with a screen
reader's view of each step: Shift-Tab goes back however Shift and Tab are
let go, Return presses the focused button (and the form's default button),
F10 and Alt with a menu's letter open the menus, the arrows walk them, and
the program's announcements reach a screen reader's listener as alerts."""

import desktop
from desktop import Failure


def main(d):
    d.start_app()
    d.track_focus()
    alerts = d.listen("object:state-changed:showing")
    field = d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=60)
    d.click_element(field)
    d.wait_for_focus("text", field.name)
    for role, name in (("password text", None), ("check box", None), ("push button", "Sign In")):
        d.key("Tab")
        d.wait_for_focus(role, name)

    # Shift-Tab from a toolkit button, Shift let go first and then last.
    d.shift_tab_released_first()
    box = d.wait_for_focus("check box")
    d.key("Tab")
    d.wait_for_focus("push button", "Sign In")
    d.shift_tab_held()
    d.wait_for_focus("check box", box.name)
    d.key("Tab")
    d.wait_for_focus("push button", "Sign In")

    # Return on the focused Sign In with no name: the form says what is
    # missing, and a screen reader hears it.
    d.key("Return")
    alerts.wait_for("the alert \"Please enter your info to continue\"",
                    lambda kind, role, name, detail: role == "alert" and name == "Please enter your info to continue"
                    and detail == 1)
    d.wait_for_focus("text", field.name)
    d.type("demo")
    d.key("Tab")
    d.wait_for_focus("password text")
    d.type(desktop.demo_password())
    d.key("Tab")
    d.wait_for_focus("check box")
    # Return on the check box presses the form's default button.
    d.key("Return")

    # The terms: Shift-Tab back from a button, Return to accept.
    accept = d.find("Accept Terms", role="push button", timeout=60)
    for _ in range(12):
        f = d.focused()
        if f is not None and f.name == accept.name:
            break
        d.key("Tab")
        d.wait_for_focus()
    d.wait_for_focus("push button", "Accept Terms")
    d.shift_tab_released_first()
    d.wait_for_focus("push button", "Disagree")
    d.key("Tab")
    d.wait_for_focus("push button", "Accept Terms")
    d.key("Return")
    d.find("Agree", role="push button", timeout=30)
    d.key("Return")
    d.find("Library", timeout=60)

    # The menus: F10 opens the first on its first item, Right the next one,
    # Escape closes; Alt+F opens File, Down walks it to Sign Out.
    d.wait_for_focus()
    d.key("F10")
    d.wait_for_focus("menu item", pattern=r"^About")
    d.key("Right")
    d.wait_for_focus("menu item", pattern=r"^Open")
    d.key("Escape")
    d.key("Escape")
    d.key("alt+h")
    d.wait_for_focus("menu item", pattern=r"Help$")
    d.key("Escape")
    d.key("alt+f")
    d.wait_for_focus("menu item", pattern=r"^Open")
    d.walk_menu_to("Sign Out", presses=12)
    d.key("Return")
    # Signing out asks first; the question takes the keys.
    d.find("Sign Out", role="push button", timeout=30)


if __name__ == "__main__":
    desktop.run(main, "the_sign_in_and_the_menus_by_keys")
