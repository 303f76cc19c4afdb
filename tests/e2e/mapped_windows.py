#!/usr/bin/python3
"""Records the top-level windows of the X display in the order the server maps them.

    mapped_windows.py SECONDS

Prints "ready" once it watches, then one line per map: the window's id (decimal, as xdotool
prints it) and its caption, or "(gone)" when the window was destroyed before its caption could
be read (a splash that comes and goes at once). Every line is flushed at once. Ends after
SECONDS, or when the X server goes away. Plain Xlib through ctypes: no module to install.
"""
import ctypes
import ctypes.util
import select
import sys
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
ANY_PROPERTY_TYPE = 0

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]

# A window that vanishes while it is looked at is no error here: its caption reads "(gone)".
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
xlib.XSetErrorHandler(ignore_errors)


def caption(display, window, names):
    for name in names:
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = xlib.XGetWindowProperty(display, window, name, 0, 1024, 0, ANY_PROPERTY_TYPE,
                                         ctypes.byref(kind), ctypes.byref(form),
                                         ctypes.byref(count), ctypes.byref(left),
                                         ctypes.byref(data))
        if status == 0 and data.value:
            text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
            xlib.XFree(data)
            if form.value == 8 and text:
                return text
    return "(gone)"


def main():
    limit = float(sys.argv[1])
    display = xlib.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 2
    names = [xlib.XInternAtom(display, b"_NET_WM_NAME", 0), xlib.XInternAtom(display, b"WM_NAME", 0)]
    xlib.XSelectInput(display, xlib.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    xlib.XSync(display, 0)
    print("ready", flush=True)
    connection = xlib.XConnectionNumber(display)
    deadline = time.monotonic() + limit
    event = XEvent()
    while True:
        while xlib.XPending(display):
            xlib.XNextEvent(display, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                window = event.xmap.window
                print(window, caption(display, window, names), flush=True)
        left = deadline - time.monotonic()
        if left <= 0:
            return 0
        select.select([connection], [], [], left)


if __name__ == "__main__":
    sys.exit(main())
