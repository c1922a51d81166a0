#!/usr/bin/env python3
"""The history of the real orvindel, driven from the keyboard.

  * Two pages are visited. A word of the second's title typed into the
    address bar shows it under the bar; Down and Return open it: the server
    sees the page asked for with the program's user agent and no probe
    ("InetURL:/1.0") of it.
  * The same after a restart: the history survived.
  * A burst of visits (each page moves on to the next by script) is ended
    by SIGKILL: history.sqlite then opens, passes SQLite's integrity check
    and holds every page whose load had finished more than a second before
    the kill.

Runs on an X server of its own (Xvfb). Needs Xvfb and xdotool.

usage: history_e2e.py --browser build/orvindel --screenshot-tool build/tests/e2e/x11_screenshot
                      [--artifacts build/artifacts]
"""

import os
import signal
import sqlite3
import sys
import threading
import time

from harness import (browser_arguments, BUILTIN_UA, PROBE_UA, describe_status, focus_window,
                     run_browser_on_private_display, take_screenshot, wait_for_focus,
                     wait_for_window, xdotool)

WINDOW_DEADLINE_S = 30
PAGE_DEADLINE_S = 12
BURST_S = 3.0

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>{title}</title></head>
<body><p>{title}</p>
<script>
addEventListener('load', function () {{
  fetch('/loaded?page={name}', {{ cache: 'no-store' }});
  {next}
}});
</script></body></html>
"""

TITLES = {"alpha": "Alpha Harbour", "beta": "Beta Lighthouse"}

# When each page's load event reached us, by name.
loaded_at = {}
loaded_lock = threading.Lock()


def respond(request):
    if request.path == "/loaded":
        name = request.query.split("=", 1)[-1]
        with loaded_lock:
            loaded_at.setdefault(name, time.monotonic())
        return 204, b"", "text/plain"
    name = request.path.strip("/").removesuffix(".html")
    if name in TITLES:
        body = PAGE.format(title=TITLES[name], name=name, next="")
        return 200, body.encode(), "text/html; charset=utf-8"
    if name.startswith("burst"):
        n = int(name[5:] or 0)
        # Each page goes on to the next a moment after it has loaded.
        step = f"setTimeout(function () {{ location.href = '/burst{n + 1}.html'; }}, 60);"
        body = PAGE.format(title=f"Burst {n}", name=name, next=step)
        return 200, body.encode(), "text/html; charset=utf-8"
    return 404, b"not here\n", "text/plain"


def take_keyboard(window):
    """A page that has just loaded still raises the floating bar over the
    window, which can take the keyboard with it: the window takes it back
    once that is over."""
    time.sleep(0.7)
    focus_window(window)
    wait_for_focus(window, 5)


def wait_loaded(server, browser, name, since=0):
    return server.wait_for(lambda r: True if any(x.path == "/loaded" and x.query == f"page={name}"
                                                 for x in r[since:]) else None,
                           PAGE_DEADLINE_S, browser.proc)


def open_from_suggestion(server, browser, fail, when, window, shot=None):
    """Types a word of beta's title, Down, Return: beta loads, unchecked."""
    take_keyboard(window)
    before = len(server.requests())
    with loaded_lock:
        loaded_at.pop("beta", None)
    xdotool("key", "ctrl+l")
    xdotool("type", "--delay", "40", "lighthouse")
    time.sleep(0.3)
    xdotool("key", "Down")
    time.sleep(0.2)
    if shot:
        take_screenshot(*shot, fail)
    xdotool("key", "Return")
    loaded = server.wait_for(
        lambda r: True if any(x.path == "/loaded" and x.query == "page=beta" for x in r[before:])
        else None, PAGE_DEADLINE_S, browser.proc)
    typed = server.requests()[before:]
    if not fail.check(loaded, f"{when}: 'lighthouse', Down, Return did not load beta within "
                      f"{PAGE_DEADLINE_S} s; the server saw {[(r.target, r.user_agent) for r in typed]}"):
        return
    agents = [r.user_agent for r in typed if r.path == "/beta.html"]
    fail.check(agents == [BUILTIN_UA],
               f"{when}: expected beta asked for once as {BUILTIN_UA!r}, the server saw {agents}")
    probes = [r.target for r in typed if r.user_agent == PROBE_UA]
    fail.check(not probes, f"{when}: the suggestion was checked first: {probes}")


def find_window(browser, fail, when):
    window = wait_for_window("^Orvindel$", browser.proc, WINDOW_DEADLINE_S)
    if fail.check(window, f"{when}: no visible window within {WINDOW_DEADLINE_S} s "
                          f"({describe_status(browser.proc.poll())})"):
        focus_window(window)
    return window


def run(args, server, browser, fail, home, artifacts):
    window = find_window(browser, fail, "first start")
    if not window:
        return
    if not fail.check(wait_loaded(server, browser, "alpha"), "alpha did not load"):
        return
    take_keyboard(window)
    xdotool("key", "ctrl+l")
    xdotool("type", "--delay", "20", server.url("/beta.html"))
    xdotool("key", "Return")
    if not fail.check(wait_loaded(server, browser, "beta"),
                      f"beta did not load; the server saw {[r.target for r in server.requests()]}"):
        take_screenshot(args.screenshot_tool, os.path.join(artifacts, "history-failure.png"), fail)
        return
    time.sleep(0.5)
    open_from_suggestion(server, browser, fail, "first start", window)

    # A restart: the history is read from the file.
    status = browser.terminate(20)
    if not fail.check(status == 0, f"SIGTERM gave {describe_status(status)}"):
        return
    since = len(server.requests())
    browser.start_again([server.url("/alpha.html")])
    window = find_window(browser, fail, "second start")
    if not window:
        return
    wait_loaded(server, browser, "alpha", since)
    open_from_suggestion(server, browser, fail, "after a restart", window,
                         (args.screenshot_tool, os.path.join(artifacts, "history-suggestions.png")))

    # The burst, ended by a kill.
    take_keyboard(window)
    xdotool("key", "ctrl+l")
    xdotool("type", "--delay", "20", server.url("/burst0.html"))
    xdotool("key", "Return")
    if not fail.check(wait_loaded(server, browser, "burst0"), "the burst did not start"):
        return
    time.sleep(BURST_S)
    killed_at = time.monotonic()
    os.killpg(browser.proc.pid, signal.SIGKILL)
    browser.proc.wait(timeout=5)
    with loaded_lock:
        done = sorted(n for n, t in loaded_at.items()
                      if n.startswith("burst") and t < killed_at - 1.0)
    fail.check(len(done) >= 5, f"only {len(done)} burst pages loaded in {BURST_S} s")
    path = os.path.join(home, "data", "Orvindel", "history.sqlite")
    try:
        db = sqlite3.connect(path)
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        fail.check(check == "ok", f"after the kill the history's integrity check says {check!r}")
        kept = {row[0] for row in db.execute("SELECT address FROM pages")}
        db.close()
    except sqlite3.Error as e:
        fail.check(False, f"after the kill history.sqlite does not open: {e}")
        kept = set()
    missing = [n for n in done if server.url(f"/{n}.html") not in kept]
    print(f"burst: {len(done)} pages loaded a second before the kill, "
          f"{len([k for k in kept if '/burst' in k])} burst pages in the history", flush=True)
    fail.check(not missing, f"visits finished a second before the kill are missing: {missing}")

    # The program starts on the file the kill left.
    since = len(server.requests())
    browser.start_again([server.url("/alpha.html")])
    find_window(browser, fail, "after the kill")
    fail.check(wait_loaded(server, browser, "alpha", since), "after the kill alpha did not load")


def main():
    args = browser_arguments(__doc__)
    if not (os.path.isfile(args.browser) and os.access(args.browser, os.X_OK)):
        print(f"FAIL: {args.browser} is not an executable file", flush=True)
        return 1
    return run_browser_on_private_display(
        "history", args, respond, lambda server: [server.url("/alpha.html")],
        lambda args, server, browser, fail, home, artifacts: run(args, server, browser, fail, home, artifacts))


if __name__ == "__main__":
    sys.exit(main())
