"""The X server's top-level windows as a window manager would see them: their stacking order,
which one has the keyboard focus, and a plain window to lay over the others. Under Xvfb there
is no window manager, so what a program asks for (raise, focus) is what the server does."""

import ctypes
import ctypes.util
import os

REVERT_TO_PARENT = 2
CURRENT_TIME = 0


IS_VIEWABLE = 2


class _WindowAttributes(ctypes.Structure):
    # Xlib's XWindowAttributes, whole, since Xlib writes all of it.
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class _ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_void_p), ("res_class", ctypes.c_void_p)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    window = ctypes.c_ulong
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = window
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XQueryTree.argtypes = [ctypes.c_void_p, window, ctypes.POINTER(window), ctypes.POINTER(window),
                                ctypes.POINTER(ctypes.POINTER(window)), ctypes.POINTER(ctypes.c_uint)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, window, ctypes.POINTER(_WindowAttributes)]
    xlib.XGetClassHint.argtypes = [ctypes.c_void_p, window, ctypes.POINTER(_ClassHint)]
    xlib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(window), ctypes.POINTER(ctypes.c_int)]
    xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, window, ctypes.c_int, ctypes.c_ulong]
    xlib.XCreateSimpleWindow.restype = window
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XMapRaised.argtypes = [ctypes.c_void_p, window]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, window]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return xlib


class XWindows:
    """One connection to the test's X display; use it in a `with` block."""

    def __enter__(self):
        self.xlib = _xlib()
        self.display = self.xlib.XOpenDisplay((os.environ.get("DISPLAY") or "").encode() or None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = self.xlib.XDefaultRootWindow(self.display)
        return self

    def __exit__(self, *exception):
        self.xlib.XCloseDisplay(self.display)
        return False

    def children(self, window):
        """The window's children, bottom first."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.xlib.XSync(self.display, 0)
        if not self.xlib.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                    ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.xlib.XFree(children)
        return found

    def stacking(self):
        """The top-level windows, bottom first."""
        return self.children(self.root)

    def top_level_named(self, name):
        """The one shown top-level window whose WM_CLASS name is `name` (GTK's program name; GTK's
        hidden leader window carries it too)."""
        found = [window for window in self.stacking() if self._class_name(window) == name and self._shown(window)]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} top-level windows named {name!r}")
        return found[0]

    def _shown(self, window):
        attributes = _WindowAttributes()
        if not self.xlib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == IS_VIEWABLE

    def _class_name(self, window):
        hint = _ClassHint()
        if not self.xlib.XGetClassHint(self.display, window, ctypes.byref(hint)):
            return None
        name = ctypes.string_at(hint.res_name).decode() if hint.res_name else None
        for text in (hint.res_name, hint.res_class):
            if text:
                self.xlib.XFree(text)
        return name

    def cover(self, width, height):
        """Maps a plain window at the top left, above every other, and answers it."""
        window = self.xlib.XCreateSimpleWindow(self.display, self.root, 0, 0, width, height, 0, 0, 0)
        self.xlib.XMapRaised(self.display, window)
        self.xlib.XSync(self.display, 0)
        return window

    def destroy(self, window):
        self.xlib.XDestroyWindow(self.display, window)
        self.xlib.XSync(self.display, 0)

    def focus(self, window):
        self.xlib.XSetInputFocus(self.display, window, REVERT_TO_PARENT, CURRENT_TIME)
        self.xlib.XSync(self.display, 0)

    def focused(self):
        """The window that has the keyboard focus (or the root, or 0 for none)."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.xlib.XSync(self.display, 0)
        self.xlib.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def holds(self, ancestor, window):
        """Whether `window` is `ancestor` or lies inside it."""
        if window == ancestor:
            return True
        return any(self.holds(child, window) for child in self.children(ancestor))
