"""The book service's signing key changes while the library shows: the
refresh that finds the sign-in ended says so and claims no updated list, and
after signing in again the library window has its own frame back, not the
sign-in form's."""

import base64
import json
import os
import shutil

import desktop
from desktop import Failure


def main(d):
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(d.app_path))))
    catalogue = os.path.join(d.root, "catalogue")
    shutil.copytree(os.path.join(build, "catalogue", "demo"), catalogue)
    d.start_app(settings={"CatalogueFolder": catalogue})
    d.sign_in()
    library_frame = d.window_geometry(d.main_window())

    path = os.path.join(catalogue, "catalogue.json")
    with open(path, encoding="utf-8") as f:
        settings = json.load(f)
    settings["signingKey"] = base64.b64encode(b"another key of the service, 32 b").decode()
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(settings, f)
    os.replace(path + ".new", path)

    before = d.log_size()
    d.click_element(d.find("Update Library", role="push button", timeout=10))
    d.find("Signed Out", timeout=60)
    d.find(role="text", pattern=r"(?i)e-?mail|user", timeout=30)
    if "Notification: Library Update Complete" in d.log()[before:]:
        raise Failure("the refresh that ended the sign-in was announced as a success")
    d.click_element(d.find("OK", role="push button", timeout=10))

    d.sign_in()
    d.wait_for_log(r"the window's frame restored", timeout=30, after=before)
    frame = d.window_geometry(d.main_window())
    if frame[2:] != library_frame[2:]:
        d.screenshot("frame")
        raise Failure("signed in again the window is %dx%d, not the library's %dx%d"
                      % (frame[2], frame[3], library_frame[2], library_frame[3]))


if __name__ == "__main__":
    desktop.run(main, "a_sign_in_ended_by_a_new_key")
