#!/usr/bin/python3
"""Stands in for a desktop's tray host in desktop tests: owns the StatusNotifierWatcher
name on the session bus until it is ended."""
import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", 0, None, None, None)
GLib.MainLoop().run()
