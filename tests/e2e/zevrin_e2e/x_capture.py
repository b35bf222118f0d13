"""Photographs part of the X screen, as a person in front of it sees it, through libX11.

WebKit's own screenshot answers only after the view's next presentation update; under load such
a request now and then waits until the next input event, while the window itself goes on
showing every change (the X server's copy of the window was compared). The X server's copy has
no such wait: it is what the window shows right now."""

import ctypes
import ctypes.util
import os
import struct
import zlib

Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
LSB_FIRST = 0


class _XImage(ctypes.Structure):
    # The leading members of Xlib's XImage, as far as they are read here.
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


class XCaptureError(RuntimeError):
    """The X server could not be reached or gave no image of the area."""


def _xlib():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def capture_png(x, y, width, height, display=None):
    """The screen's rectangle at (x, y) of width x height pixels as PNG bytes."""
    xlib = _xlib()
    name = (display or os.environ.get("DISPLAY") or "").encode()
    connection = xlib.XOpenDisplay(name or None)
    if not connection:
        raise XCaptureError(f"cannot open the X display {name.decode()!r}")
    try:
        image = xlib.XGetImage(connection, xlib.XDefaultRootWindow(connection), x, y, width, height,
                               ALL_PLANES, Z_PIXMAP)
        if not image:
            raise XCaptureError(f"the X server gave no image of {width}x{height} at {x},{y}")
        try:
            return _png_of(image.contents)
        finally:
            xlib.XDestroyImage(image)
    finally:
        xlib.XCloseDisplay(connection)


def _png_of(image):
    if image.bits_per_pixel != 32 or image.byte_order != LSB_FIRST or image.red_mask != 0xFF0000:
        raise XCaptureError(f"unexpected X image layout: {image.bits_per_pixel} bits, byte order "
                            f"{image.byte_order}, red mask {image.red_mask:#x}")
    stride = image.bytes_per_line
    data = ctypes.string_at(image.data, stride * image.height)
    rows = bytearray()
    for top in range(0, stride * image.height, stride):
        pixels = data[top:top + image.width * 4]  # B, G, R, unused
        row = bytearray(image.width * 3)
        row[0::3] = pixels[2::4]
        row[1::3] = pixels[1::4]
        row[2::3] = pixels[0::4]
        rows += b"\x00" + row
    return _png(image.width, image.height, bytes(rows))


def _png(width, height, filtered_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(filtered_rows, 6))
            + chunk(b"IEND", b""))
