"""A panel, as desktops have: a dock window along the bottom (or top) of the screen that
reserves its height there (_NET_WM_STRUT_PARTIAL), so that the window manager's work area
ends above (begins below) it. Runs until killed, holding its window.

    python3 tests/e2e/panel.py HEIGHT [top]    (on $DISPLAY)"""

import ctypes
import ctypes.util
import sys
import time

X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XDisplayWidth.argtypes = X.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XCreateSimpleWindow.restype = ctypes.c_ulong
X.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
X.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
X.XFlush.argtypes = [ctypes.c_void_p]

XA_ATOM, XA_CARDINAL, PROP_MODE_REPLACE = 4, 6, 0


def main():
    height = int(sys.argv[1])
    top = sys.argv[2:] == ["top"]
    display = X.XOpenDisplay(None)
    if not display:
        sys.exit("panel: no display")
    root = X.XDefaultRootWindow(display)
    width, screen_height = X.XDisplayWidth(display, 0), X.XDisplayHeight(display, 0)
    y = 0 if top else screen_height - height
    window = X.XCreateSimpleWindow(display, root, 0, y, width, height, 0, 0, 0x404040)
    atom = lambda name: X.XInternAtom(display, name.encode(), 0)  # noqa: E731
    dock = (ctypes.c_ulong * 1)(atom("_NET_WM_WINDOW_TYPE_DOCK"))
    X.XChangeProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PROP_MODE_REPLACE, dock, 1)
    # left, right, top, bottom, then the start and end of each along its edge
    strut = (ctypes.c_ulong * 12)(0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0) if top else \
        (ctypes.c_ulong * 12)(0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1)
    X.XChangeProperty(display, window, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PROP_MODE_REPLACE, strut, 12)
    X.XChangeProperty(display, window, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PROP_MODE_REPLACE, strut, 4)
    X.XMapWindow(display, window)
    # Placed by the window manager like any new window: asked back to its edge.
    X.XMoveWindow(display, window, 0, y)
    X.XFlush(display)
    while True:
        time.sleep(3600)


main()
