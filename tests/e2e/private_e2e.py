#!/usr/bin/env python3
"""A private window of the real program leaves nothing on disk.

An ordinary start first visits a page that sets a cookie and stores a value
in the page's local storage, so that the home holds what a user's would: the
settings and session files, the cookie database and WebKit's own data and
cache folders. Once it has closed, every file under the home's data, cache
and config folders is read. Then `orvindel --private ADDRESS` starts in the
same home:
  * its window caption says "Private";
  * its first request carries none of the ordinary window's cookies, and a
    cookie the private page sets is sent back on its next page (the session
    works, in memory);
  * after SIGTERM, every file under the data, cache and config folders is
    byte for byte as it was, none added or removed, and the private window's
    scratch folder in the runtime folder is gone.

usage: private_e2e.py --browser build/orvindel --screenshot-tool build/x11_screenshot
                      [--artifacts build/artifacts]
"""

import os
import sys
import time

from harness import (_process_table, browser_arguments, focus_window, own_children,
                     run_browser_on_private_display, take_screenshot, wait_for_window, wait_until,
                     xdotool)

WINDOW_DEADLINE_S = 30
LOAD_DEADLINE_S = 30
EXIT_DEADLINE_S = 20
# WebKit's helpers outlive the program by a moment; the folders are read once
# they have gone.
HELPERS_DEADLINE_S = 15

PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><title>%s</title></head>
<body><p>A page that leaves data behind.</p>
<script>
localStorage.setItem("visited", "%s");
fetch("/stored", {cache: "no-store"});
</script></body></html>"""

KEPT_FOLDERS = ("data", "cache", "config")


def respond(request):
    if request.path == "/ordinary.html":
        return 200, PAGE % (b"Ordinary page", b"ordinary"), "text/html; charset=utf-8", {
            "Set-Cookie": "ordinary=1; Max-Age=86400; Path=/"}
    if request.path == "/private.html":
        return 200, PAGE % (b"Private page", b"private"), "text/html; charset=utf-8", {
            "Set-Cookie": "private=1; Max-Age=86400; Path=/"}
    if request.path in ("/stored", "/private-next.html"):
        return 200, b"<p>ok</p>", "text/html"
    return 404, b"not here\n", "text/plain"


def snapshot(home):
    """{path relative to the home: bytes, or "<folder>"} of the kept folders."""
    found = {}
    for top in KEPT_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(home, top)):
            for name in dirs:
                found[os.path.relpath(os.path.join(folder, name), home)] = "<folder>"
            for name in files:
                path = os.path.join(folder, name)
                try:
                    with open(path, "rb") as f:
                        found[os.path.relpath(path, home)] = f.read()
                except OSError as e:
                    found[os.path.relpath(path, home)] = f"<unreadable: {e}>"
    return found


def differences(before, after):
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(p for p in set(before) & set(after) if before[p] != after[p])
    return added, removed, changed


def helpers_left():
    """WebKit's helpers that the browser left (reparented to us), once they
    have ended or the deadline passed: {pid: name}."""
    def left():
        table = _process_table()
        found = {pid: table[pid][1] for pid in own_children()
                 if pid in table and table[pid][1].startswith("WebKit")}
        for pid in list(found):
            try:
                # One that ended is our zombie until reaped.
                if os.waitpid(pid, os.WNOHANG)[0] == pid:
                    del found[pid]
            except ChildProcessError:
                del found[pid]
        return found
    wait_until(lambda: not left(), HELPERS_DEADLINE_S)
    return left()


def cookies_of(server, path, since, proc, wanted):
    """The Cookie headers of the requests for `path` after request number
    `since`, once one holds `wanted` or the deadline passed. The program's
    own probe of a typed address asks too, without cookies."""
    def found(requests):
        cookies = [r.headers.get("cookie") or "" for r in requests[since:] if r.path == path]
        return cookies if any(wanted in c for c in cookies) else None
    server.wait_for(found, LOAD_DEADLINE_S, proc)
    return [r.headers.get("cookie") or "" for r in server.requests()[since:] if r.path == path]


class Run:
    def __init__(self):
        self.before = None

    def run(self, args, server, browser, fail, home, artifacts):
        # The ordinary window: a cookie, local storage, the session file.
        if not fail.check(server.wait_for(lambda rs: any(r.path == "/stored" for r in rs) or None,
                                          LOAD_DEADLINE_S, browser.proc),
                          "the ordinary page did not load and store its data"):
            return
        time.sleep(2)  # the cookie and the storage reach their databases
        status = browser.terminate(EXIT_DEADLINE_S)
        if not fail.check(status == 0, f"the ordinary window ended with {status}"):
            return
        left = helpers_left()
        fail.check(not left, f"WebKit's helpers outlived the ordinary window: {left}")
        self.before = snapshot(home)
        for expected in ("data/Orvindel/Orvindel.cfg", "data/Orvindel/cookies.sqlite"):
            fail.check(expected in self.before, f"the ordinary window left no {expected}: "
                       f"{sorted(self.before)}")

        since = len(server.requests())
        browser.start_again(["--private", server.url("/private.html")])
        window = wait_for_window("Private", browser.proc, WINDOW_DEADLINE_S)
        fail.check(window, f"no window whose caption says Private within {WINDOW_DEADLINE_S} s")
        if not fail.check(server.wait_for(
                lambda rs: any(r.path == "/stored" for r in rs[since:]) or None,
                LOAD_DEADLINE_S, browser.proc), "the private page's script did not run"):
            return
        first = [r.headers.get("cookie") or "" for r in server.requests()[since:]
                 if r.path == "/private.html"]
        fail.check(not any("ordinary=1" in c for c in first),
                   f"the private window sent the ordinary window's cookie: {first!r}")
        take_screenshot(args.screenshot_tool, os.path.join(artifacts, "private.png"), fail)
        # The private session keeps its own cookie while it runs.
        since = len(server.requests())
        self.navigate(browser, server.url("/private-next.html"))
        nxt = cookies_of(server, "/private-next.html", since, browser.proc, "private=1")
        fail.check(any("private=1" in c for c in nxt) and
                   not any("ordinary=1" in c for c in nxt),
                   f"the private window's second page was sent the cookies {nxt!r}, "
                   f"expected private=1 alone")

    @staticmethod
    def navigate(browser, address):
        """Types `address` into the private window's address bar."""
        window = wait_for_window("Private", browser.proc, WINDOW_DEADLINE_S)
        if not window:
            return
        focus_window(window)
        xdotool("key", "ctrl+l")
        xdotool("type", "--delay", "5", address)
        xdotool("key", "Return")

    def after_exit(self, fail, home):
        if self.before is None:
            return
        left = helpers_left()
        fail.check(not left, f"WebKit's helpers outlived the private window: {left}")
        added, removed, changed = differences(self.before, snapshot(home))
        fail.check(not (added or removed or changed),
                   f"the private window changed the home: added {added}, removed {removed}, "
                   f"changed {changed}")
        runtime = os.path.join(home, "runtime")
        left = [n for n in os.listdir(runtime) if n.startswith("orvindel-private-")]
        fail.check(not left, f"the private window's scratch folder stayed: {left}")


def main():
    args = browser_arguments(__doc__)
    run = Run()
    return run_browser_on_private_display(
        "private", args, respond, lambda server: [server.url("/ordinary.html")], run.run,
        after_exit=run.after_exit)


if __name__ == "__main__":
    sys.exit(main())
