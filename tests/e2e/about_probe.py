#!/usr/bin/python3
"""Opens the About panel of a running program through its menu on the accessibility bus.

  about_probe.py APP SECONDS NAME...   activates the menu item named one of NAME, waits for
                                      a dialog and prints the width and height of each
                                      image it shows, one "WIDTHxHEIGHT" per line; exits with
                                      status 1 when either is missing after SECONDS
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    # The page may re-render while it is read: a node that went away is skipped, and the
    # caller's next poll reads the new tree.
    try:
        children = [node.get_child_at_index(index) for index in range(node.get_child_count())]
    except GLib.Error:
        return
    for child in children:
        yield from walk(child, depth + 1)


def app_nodes(app_name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == app_name:
            yield from walk(app)


def first(app_name, test, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for node in app_nodes(app_name):
            try:
                if test(node):
                    return node
            except Exception:
                continue
        time.sleep(0.3)
    return None


def main():
    app_name, seconds, names = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    item = first(
        app_name, lambda n: n.get_role_name() == "menu item" and n.get_name() in names, seconds
    )
    if item is None:
        print("no About menu item")
        return 1
    item.do_action(0)
    dialog = first(app_name, lambda n: n.get_role_name() == "dialog", seconds)
    if dialog is None:
        print("no About window")
        return 1
    for node in walk(dialog):
        if node.get_role_name() in ("icon", "image"):
            size = node.get_image_size()
            print(f"{size.x}x{size.y}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
