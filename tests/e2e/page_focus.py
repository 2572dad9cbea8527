#!/usr/bin/python3
"""Gives the keyboard focus to a text field of a running program's page, for desktop tests.

  page_focus.py APP SECONDS NAME   waits until APP shows an editable field named NAME and
                                   focuses it, or exits with status 1 after SECONDS
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from page_probe import walk  # noqa: E402


def find(app_name, name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_name() != app_name:
            continue
        for node in walk(app):
            try:
                editable = node.get_state_set().contains(Atspi.StateType.EDITABLE)
                # A field inside its label is named by the label and the value it holds.
                label = node.get_name()
                named = label == name or label.startswith(name + " ")
                if editable and named:
                    return node
            except Exception:
                continue
    return None


def main():
    app_name, seconds, name = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        node = find(app_name, name)
        if node is not None and Atspi.Component.grab_focus(node):
            return 0
        time.sleep(0.5)
    print(f"no field to focus: {name}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
