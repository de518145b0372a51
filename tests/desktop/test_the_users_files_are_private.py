"""What the application keeps (its store, the user's record, its settings and
caches) is the user's only: folders 0700 and files 0600, after a first start
and sign-in, and after a start over a profile left readable by others."""

import os
import stat

import desktop
from desktop import Failure, wait_for


def own_folders(d):
    return [os.path.join(d.env[var], "reading-desk")
            for var in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")]


def open_to_others(d):
    """Every path under the application's folders that others may read."""
    found = []
    for folder in own_folders(d):
        if not os.path.isdir(folder):
            continue
        for path in [folder] + [os.path.join(top, name) for top, dirs, files in os.walk(folder)
                                for name in dirs + files]:
            mode = os.lstat(path).st_mode
            if not stat.S_ISLNK(mode) and mode & 0o077:
                found.append("%s %o" % (os.path.relpath(path, d.root), mode & 0o777))
    return found


def files_under(d):
    return sum(len(files) for folder in own_folders(d) for _, _, files in os.walk(folder))


def main(d):
    d.start_app()
    d.sign_in()
    wait_for("the store and the user's record", lambda: files_under(d) >= 3, 30)
    problems = open_to_others(d)
    if problems:
        raise Failure("readable by others after a first start:\n" + "\n".join(problems))
    d.app.terminate()
    d.app.wait()

    # An older profile: everything readable by others, as earlier versions
    # left it.
    for folder in own_folders(d):
        for top, dirs, files in os.walk(folder):
            os.chmod(top, 0o755)
            for name in files:
                os.chmod(os.path.join(top, name), 0o644)
    d.start_app()
    d.find("Library", timeout=60)
    problems = open_to_others(d)
    if problems:
        raise Failure("readable by others after a start over an old profile:\n" + "\n".join(problems))


if __name__ == "__main__":
    desktop.run(main, "private-files")
