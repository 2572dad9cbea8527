#!/usr/bin/python3
"""Reads a text field of a running program's page, for desktop tests.

  page_text.py APP SECONDS NAME TEXT   waits until APP shows an editable field named NAME
                                       that holds TEXT, or prints what it holds and exits
                                       with status 1 after SECONDS
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from page_focus import find  # noqa: E402


def text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except GLib.Error:
        return None


def main():
    app_name, seconds, name, expected = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
    deadline = time.monotonic() + seconds
    held = None
    while time.monotonic() < deadline:
        node = find(app_name, name)
        held = None if node is None else text_of(node)
        if held == expected:
            return 0
        time.sleep(0.5)
    print(f"the field {name} holds {held!r}" if held is not None else f"no field: {name}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
