"""The print dialog of a book tab opens inside the main window, next to the
tool bar's Print button, and the window manager titles it "Print" (not with
the program's name)."""

import desktop
from desktop import Failure, wait_for


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    main_id = d.main_window()
    main_frame = d.windows()[main_id]
    for showing in ("first", "second"):
        before = set(d.windows())
        d.key("ctrl+p")
        d.find("From page", role="text", timeout=30)
        new = wait_for("the print dialog's window (%s showing)" % showing,
                       lambda: [w for w in d.windows() if w not in before], 20)
        frame = d.windows()[new[0]]
        d.screenshot("print-dialog-" + showing)
        if not inside(frame, main_frame):
            raise Failure("the print dialog %s is not inside the main window %s (%s showing)"
                          % (frame, main_frame, showing))
        title = d.property(new[0], "_NET_WM_NAME")
        if '"Print"' not in title:
            raise Failure("the print dialog's window is titled %s (%s showing)" % (title.strip(), showing))
        d.key("Escape")
        wait_for("the print dialog closed (%s showing)" % showing,
                 lambda: set(d.windows()) <= before, 20)


if __name__ == "__main__":
    desktop.run(main, "the_print_dialog_within_the_window")
