#!/usr/bin/env python3
"""The floating navigation bar under a real window manager (openbox).

The bar stays above the main window it serves, but never above another
window of the program: with the RSS reader open, the reader lies above the
bar in the window manager's stacking order (_NET_CLIENT_LIST_STACKING on the
root window). While the main window is minimised the bar is not on the
screen; it comes back with the main window.

usage: stacking_e2e.py --browser build/orvindel --screenshot-tool build/tests/e2e/x11_screenshot
                         [--artifacts build/artifacts]
"""

import subprocess
import sys

from harness import (browser_arguments, focus_window, run_browser_on_private_display,
                     serve_pages, wait_for_window, wait_until, xdotool)

WINDOW_DEADLINE_S = 30
SETTLE_DEADLINE_S = 10

PAGE = b"""<!doctype html><html><head><title>Stacking</title></head>
<body><p>The floating bar and the windows of the program.</p></body></html>"""


respond = serve_pages({"/page.html": PAGE})


def root_property(name):
    done = subprocess.run(["xprop", "-root", name], capture_output=True, text=True, timeout=10)
    return done.stdout


def stacking():
    """The managed windows, bottom first, as decimal ids."""
    line = root_property("_NET_CLIENT_LIST_STACKING")
    if "#" not in line:
        return []
    return [int(w.strip(), 16) for w in line.split("#", 1)[1].split(",") if w.strip()]


def window_type(window):
    done = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"],
                          capture_output=True, text=True, timeout=10)
    return done.stdout


def mapped(window):
    done = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          timeout=10)
    return "IsViewable" in done.stdout


def find_bar():
    """The floating bar: the program's one utility window."""
    for window in stacking():
        if "_NET_WM_WINDOW_TYPE_UTILITY" in window_type(window):
            return window
    return None


def start_window_manager(env, server):
    """Openbox on the test's display, before the browser starts, so that it
    manages the program's windows from their first showing."""
    global window_manager
    window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Ready once it names itself on the root window.
    wait_until(lambda: "window id" in root_property("_NET_SUPPORTING_WM_CHECK"), 10)


window_manager = None


def run(args, server, browser, fail, home, artifacts):
    try:
        check_stacking(browser, fail)
    finally:
        if window_manager:
            window_manager.terminate()
            try:
                window_manager.wait(timeout=5)
            except subprocess.TimeoutExpired:
                window_manager.kill()


def check_stacking(browser, fail):
    main = wait_for_window("^Orvindel$", browser.proc, WINDOW_DEADLINE_S)
    if not fail.check(main is not None, "the main window did not show"):
        return
    main = int(main)
    bar = wait_until(find_bar, SETTLE_DEADLINE_S)
    if not fail.check(bar is not None, f"no floating bar among {stacking()}"):
        return

    def bar_above_main():
        return wait_until(lambda: main in stacking() and
                          stacking().index(bar) > stacking().index(main), SETTLE_DEADLINE_S)

    fail.check(bar_above_main(),
               f"the bar is not above the main window: {stacking()} (bar {bar}, main {main})")

    # Another window of the program goes above the bar.
    focus_window(str(main))
    xdotool("key", "F9")
    reader = wait_for_window("RSS Reader", browser.proc, WINDOW_DEADLINE_S)
    if fail.check(reader is not None, "F9 did not open the reader"):
        reader = int(reader)
        fail.check(wait_until(lambda: reader in stacking() and
                              stacking().index(reader) > stacking().index(bar),
                              SETTLE_DEADLINE_S),
                   f"the bar covers the reader: {stacking()} (bar {bar}, reader {reader})")
        xdotool("key", "Escape")
        wait_until(lambda: reader not in stacking(), SETTLE_DEADLINE_S)
        fail.check(bar_above_main(), f"after the reader the bar is not above the main "
                                     f"window: {stacking()} (bar {bar}, main {main})")

    # Minimised with the main window, and back with it.
    xdotool("windowminimize", str(main))
    fail.check(wait_until(lambda: not mapped(bar), SETTLE_DEADLINE_S),
               "the bar stayed on the screen while the main window was minimised")
    xdotool("windowactivate", str(main))
    fail.check(wait_until(lambda: mapped(bar), SETTLE_DEADLINE_S),
               "the bar did not come back with the main window")


def main():
    args = browser_arguments(__doc__)
    return run_browser_on_private_display(
        "stacking", args, respond, lambda server: [server.url("/page.html")], run,
        tools=("xdotool", "Xvfb", "openbox", "xprop", "xwininfo"), prepare=start_window_manager)


if __name__ == "__main__":
    sys.exit(main())
