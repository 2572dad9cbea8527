#!/usr/bin/python3
"""Presses an element of a running program's page through the accessibility bus.

  page_press.py APP SECONDS PREFIX   waits until APP shows an element whose name begins with
                                     PREFIX, runs its first action and prints its name, or
                                     exits with status 1 after SECONDS
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from page_probe import walk  # noqa: E402


def find(app_name, prefix):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_name() != app_name:
            continue
        for node in walk(app):
            try:
                if (node.get_name() or "").startswith(prefix):
                    return node
            except Exception:
                continue
    return None


def main():
    app_name, seconds, prefix = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        node = find(app_name, prefix)
        if node is not None and node.get_n_actions() > 0:
            # The element may be gone once the page has redrawn.
            name = node.get_name()
            node.do_action(0)
            print(name)
            return 0
        time.sleep(0.5)
    print(f"not found: {prefix}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
