#!/usr/bin/env python3
"""The program on a Wayland session, under weston's headless backend with
XWayland:

  * with WAYLAND_DISPLAY set and GDK_BACKEND not, the program runs through
    XWayland: its main window is an X window of class "Orvindel" on weston's
    X display, a page loads from the local server, and the floating bar,
    252 x 40, is a utility window kept above the main window (weston's shell
    places every X window itself, so the bar's place on the screen is checked
    on plain X by chrome_e2e);
  * with GDK_BACKEND=wayland chosen by the user, the choice is kept: the page
    loads and no window of the program is on the X display.

Skipped (exit 77, with the reason) only where weston cannot run here.

usage: wayland_e2e.py --browser build/orvindel [--artifacts build/artifacts]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from harness import (Browser, Failures, LocalServer, become_subreaper, browser_env, exit_on_signals,
                     missing_tool, start_session_bus, sweep, wait_until, window_geometry)

SKIP = 77
SCREEN = (1280, 1024)
BAR_SIZE = (252, 40)
START_DEADLINE_S = 20
PAGE_DEADLINE_S = 40
PAGE = b"<!doctype html><title>Wayland page</title><p>Shown through XWayland.</p>"


def start_weston(runtime, log_path):
    """weston's headless backend with XWayland: (process, Wayland socket name,
    X display), or (process or None, None, reason) when it cannot run."""
    socket = f"wayland-orvindel-{os.getpid()}"
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    proc = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={socket}",
         f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0", f"--log={log_path}"],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
        start_new_session=True)

    def display():
        try:
            with open(log_path, errors="replace") as f:
                found = re.search(r"xserver listening on display (:\d+)", f.read())
        except OSError:
            return None
        return found.group(1) if found and os.path.exists(os.path.join(runtime, socket)) else None

    found = wait_until(lambda: display() or proc.poll() is not None, START_DEADLINE_S)
    if isinstance(found, str):
        return proc, socket, found
    try:
        with open(log_path, errors="replace") as f:
            tail = f.read()[-2000:]
    except OSError:
        tail = ""
    return proc, None, f"weston gave no Wayland socket and X display within {START_DEADLINE_S} s " \
                       f"({'exited ' + str(proc.poll()) if proc.poll() is not None else 'still running'}):\n{tail}"


def x_windows(display, pid):
    """The visible X windows of process `pid` on `display`."""
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                          env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                          timeout=10, stdin=subprocess.DEVNULL)
    return done.stdout.split() if done.returncode == 0 else []


def xprop(display, window, name):
    done = subprocess.run(["xprop", "-id", window, name], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=10, stdin=subprocess.DEVNULL)
    return done.stdout.strip()


def geometry_on(display, window):
    old = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = display
    try:
        return window_geometry(window)
    finally:
        if old is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = old


def run_browser(binary, home, name, bus_address, runtime, socket, display, server, gdk_backend,
                artifacts, fail):
    env = browser_env(os.path.join(home, name), bus_address)
    env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket, DISPLAY=display)
    env.pop("GDK_BACKEND", None)
    env.pop("XAUTHORITY", None)
    if gdk_backend is not None:
        env["GDK_BACKEND"] = gdk_backend
    path = f"/{name}.html"
    browser = Browser(binary, [server.url(path)], env, os.path.join(artifacts, f"wayland-{name}.log"))
    try:
        seen = server.wait_for(lambda reqs: next((r for r in reqs if r.path == path), None),
                               PAGE_DEADLINE_S, browser.proc)
        fail.check(seen is not None, f"{name}: the page was not requested within {PAGE_DEADLINE_S} s")
        if gdk_backend is None:
            sizes = {}

            def windows_seen():
                for window in x_windows(display, browser.proc.pid):
                    try:
                        sizes[window] = geometry_on(display, window)
                    except RuntimeError:
                        pass
                return [w for w, g in sizes.items() if g[2:] == BAR_SIZE] and len(sizes) > 1

            wait_until(windows_seen, PAGE_DEADLINE_S)
            fail.check(len(sizes) > 1, f"{name}: the program showed no main window on XWayland "
                                       f"({display}): {sizes}")
            bars = [w for w, g in sizes.items() if g[2:] == BAR_SIZE]
            mains = [w for w, g in sizes.items() if g[2] > 600 and g[3] > 400]
            if fail.check(bars and mains, f"{name}: no floating bar of {BAR_SIZE} beside a main "
                                          f"window on XWayland: {sizes}"):
                # The bar is kept above the main window it serves; where it
                # stands on the output is weston's choice (its shell places
                # every X window itself), so its place is checked on plain X.
                transient = xprop(display, bars[0], "WM_TRANSIENT_FOR")
                fail.check(int(transient.split("#")[-1], 16) == int(mains[0]) if "#" in transient
                           else False, f"{name}: the bar is not transient for the main window "
                                       f"{mains[0]}: {transient!r}")
                kind = xprop(display, bars[0], "_NET_WM_WINDOW_TYPE")
                fail.check("_NET_WM_WINDOW_TYPE_UTILITY" in kind, f"{name}: the bar's type: {kind!r}")
                wm_class = xprop(display, mains[0], "WM_CLASS")
                fail.check('"Orvindel"' in wm_class, f"{name}: the main window's class: {wm_class!r}")
        else:
            time.sleep(2)
            found = x_windows(display, browser.proc.pid)
            fail.check(not found, f"{name}: with GDK_BACKEND={gdk_backend} the program still made "
                                  f"X windows {found}")
        status = browser.terminate(20)
        fail.check(status == 0, f"{name}: after SIGTERM the program gave {status}")
    finally:
        browser.kill()
    if fail.messages:
        print(f"--- orvindel output, {name} ---\n{browser.output()}\n--- end ---", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--browser", required=True)
    ap.add_argument("--artifacts", default="artifacts")
    args = ap.parse_args()
    if not shutil.which("weston"):
        print("SKIPPED: weston is not installed (scripts/install-deps installs weston and "
              "xwayland on Debian)", flush=True)
        return SKIP
    if missing_tool(("Xwayland", "xdotool", "xprop")):
        return 1
    exit_on_signals()
    become_subreaper()
    artifacts = os.path.abspath(args.artifacts)
    os.makedirs(artifacts, exist_ok=True)
    fail = Failures()
    home = tempfile.mkdtemp(prefix="orvindel-wayland-")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    weston = bus_proc = server = None
    try:
        weston, socket, display = start_weston(runtime, os.path.join(artifacts, "weston.log"))
        if socket is None:
            print(f"SKIPPED: weston cannot run here: {display}", flush=True)
            return SKIP
        bus_proc, bus_address = start_session_bus(home)
        server = LocalServer(lambda request: (200, PAGE, "text/html; charset=utf-8"))
        run_browser(os.path.abspath(args.browser), home, "xwayland", bus_address, runtime, socket, display, server,
                    None, artifacts, fail)
        run_browser(os.path.abspath(args.browser), home, "forced-wayland", bus_address, runtime, socket, display,
                    server, "wayland", artifacts, fail)
    finally:
        if server:
            server.close()
        for proc in (bus_proc, weston):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=5)
        sweep()
        shutil.rmtree(home, ignore_errors=True)
    if fail.messages:
        print(f"wayland_e2e: {len(fail.messages)} failure(s); weston's log in {artifacts}", flush=True)
        return 1
    print("wayland_e2e: passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
