"""A small window that offers one file for dragging, as a file manager does. Run by file_drag.py
under the system's Python, which has GTK's bindings: drag_source.py PATH X Y. Prints "ready"
once its window is on the screen and "ended" when the drag is over."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

SIZE = 60


def main():
    path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="drag source")
    window.set_default_size(SIZE, SIZE)
    window.move(x, y)
    source = Gtk.EventBox()
    source.add(Gtk.Label(label="file"))
    window.add(source)
    source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    source.drag_source_add_uri_targets()
    source.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris([GLib.filename_to_uri(path, None)]))
    source.connect("drag-end", lambda *_: print("ended", flush=True))
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
