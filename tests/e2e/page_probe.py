#!/usr/bin/python3
"""Reads the page of a running program through the accessibility bus, for desktop tests.

  page_probe.py APP SECONDS NAME...   waits until APP shows an element named NAME (each in
                                      turn); prints "NAME<TAB>role<TAB>pressed|-" per name,
                                      or exits with status 1 after SECONDS
  page_probe.py APP SECONDS --press NAME
                                      waits for an element NAME with an action (not a
                                      region that carries the same name) and runs its
                                      first action (a click for buttons and switches)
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


def pressable(node):
    return node.get_role() != Atspi.Role.LANDMARK and Atspi.Action.get_n_actions(node) > 0


def holds_text(text):
    def wanted(node):
        try:
            return text in Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
        except GLib.Error:
            return False

    return wanted


def find(app_name, name, wanted=lambda node: True):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_name() != app_name:
            continue
        for node in walk(app):
            try:
                if (name is None or node.get_name() == name) and wanted(node):
                    return node
            except Exception:
                continue
    return None


def main():
    app_name, seconds, names = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    press = names[:1] == ["--press"]
    by_text = names[:1] == ["--text"]
    if press or by_text:
        names = names[1:]
    deadline = time.monotonic() + seconds
    for name in names:
        node = None
        while node is None and time.monotonic() < deadline:
            if by_text:
                node = find(app_name, None, holds_text(name))
            else:
                node = find(app_name, name, pressable if press else lambda node: True)
            if node is None:
                time.sleep(0.5)
        if node is None:
            print(f"not found: {name}")
            return 1
        if press:
            if not Atspi.Action.do_action(node, 0):
                print(f"cannot press: {name}")
                return 1
            continue
        pressed = node.get_state_set().contains(Atspi.StateType.PRESSED)
        print(f"{name}\t{node.get_role_name()}\t{'pressed' if pressed else '-'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
