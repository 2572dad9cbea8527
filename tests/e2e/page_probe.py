#!/usr/bin/python3
"""Reads the page of a running program through the accessibility bus, for desktop tests.

  page_probe.py APP SECONDS NAME...   waits until APP shows an element named NAME (each in
                                      turn); prints "NAME<TAB>role<TAB>pressed|-" per name,
                                      or exits with status 1 after SECONDS
  page_probe.py APP SECONDS --press NAME
                                      waits for an element NAME with an action (not a
                                      region that carries the same name) and runs its
                                      first action (a click for buttons and switches)
  page_probe.py APP SECONDS --extents NAME
                                      waits for the element NAME, or an element without a
                                      name that shows the text NAME (a label around a hidden
                                      control), and prints its place on the screen:
                                      "x y width height"
  page_probe.py APP SECONDS --show NAME
                                      waits for the element NAME and scrolls the page until
                                      it is in the window (a select's list opens beside it)
  page_probe.py APP SECONDS --text TEXT...
                                      waits until an element's text holds TEXT (each in
                                      turn), for texts that name no element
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


def shown_text(node):
    """The text an element without a name shows, or None."""
    if node.get_name() or "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def holds_text(text):
    def wanted(node):
        if "Text" not in node.get_interfaces():
            return False
        return text in Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    return wanted


def find(app_name, name, wanted=lambda node: True, by_text=False):
    """The first element named NAME (any element when NAME is None) that is WANTED; with
    BY_TEXT also an element without a name that shows NAME."""
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_name() != app_name:
            continue
        for node in walk(app):
            try:
                named = name is None or node.get_name() == name
                if (named or (by_text and shown_text(node) == name)) and wanted(node):
                    return node
            except Exception:
                continue
    return None


def main():
    app_name, seconds, names = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    mode = names[0] if names[:1] in (["--press"], ["--extents"], ["--show"], ["--text"]) else None
    if mode:
        names = names[1:]
    deadline = time.monotonic() + seconds
    for name in names:
        node = None
        while node is None and time.monotonic() < deadline:
            if mode == "--text":
                node = find(app_name, None, holds_text(name))
            elif mode == "--press":
                node = find(app_name, name, pressable)
            else:
                node = find(app_name, name, by_text=mode == "--extents")
            if node is None:
                time.sleep(0.5)
        if node is None:
            print(f"not found: {name}")
            return 1
        if mode == "--press":
            if not Atspi.Action.do_action(node, 0):
                print(f"cannot press: {name}")
                return 1
            continue
        if mode == "--show":
            if not Atspi.Component.scroll_to(node, Atspi.ScrollType.ANYWHERE):
                print(f"cannot scroll to: {name}")
                return 1
            continue
        if mode == "--extents":
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            print(f"{box.x} {box.y} {box.width} {box.height}")
            continue
        pressed = node.get_state_set().contains(Atspi.StateType.PRESSED)
        print(f"{name}\t{node.get_role_name()}\t{'pressed' if pressed else '-'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
