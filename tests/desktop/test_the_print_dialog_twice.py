"""The print dialog of a book tab is ready each time it opens, not only the
first: its page range and Print button show, the second time too."""

import desktop
from desktop import wait_for


def dialog_ready(d, toolbar):
    """The range's first field and the dialog's own Print button (not the tool
    bar's), once the button can be pressed."""
    fields = d.find_all("From page", role="text")
    buttons = [b for b in d.find_all("Print", role="push button")
               if b.extents() != toolbar and "enabled" in b.states()]
    return fields and buttons and (fields[0], buttons[0])


def main(d):
    d.start_app()
    d.sign_in()
    d.open_book()
    toolbar = d.find("Print", role="push button").extents()
    for showing in ("first", "second"):
        windows_before = set(d.windows())
        d.key("ctrl+p")
        field, _ = wait_for("the print dialog ready (%s showing)" % showing, lambda: dialog_ready(d, toolbar), 30)
        d.screenshot("print-dialog-" + showing)
        # It starts at the page shown.
        if not field.text():
            raise desktop.Failure("the range starts nowhere (%s showing)" % showing)
        d.key("Escape")
        wait_for("the print dialog closed (%s showing)" % showing,
                 lambda: not d.find_all("From page", role="text") and set(d.windows()) <= windows_before, 20)


if __name__ == "__main__":
    desktop.run(main, "the_print_dialog_twice")
