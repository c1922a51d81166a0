#!/usr/bin/env python3
"""Everyday browsing in the real orvindel, seen from a local server.

One browser on an X server of its own, driven with xdotool:

  * a middle click on a link opens it in a tab behind the page: the linked
    page loads and reports that it is out of sight;
  * a click on a target=_blank link opens a tab with no question, while
    window.open from a timer of that page still asks "Allow Pop-up?";
  * `orvindel ADDRESS` run while the program runs opens a tab in the running
    program and ends with exit status 0 within two seconds;
  * after SIGKILL with those tabs open, a plain start requests every one of
    their addresses again.

Needs Xvfb, xdotool and dbus-daemon.

usage: browsing_e2e.py --browser build/orvindel --screenshot-tool build/tests/e2e/x11_screenshot
                       [--artifacts build/artifacts]
"""

import os
import subprocess
import sys
import time

from harness import (browser_arguments, focus_window, run_browser_on_private_display,
                     serve_pages, take_screenshot, visible_windows, wait_for_window, window_geometry,
                     xdotool)

WINDOW_DEADLINE_S = 25
PAGE_DEADLINE_S = 15
QUESTION_DEADLINE_S = 10
HANDOFF_DEADLINE_S = 2
SESSION_WRITE_S = 2.5   # a change is on disk within two seconds
QUIET_S = 2

MAIN_TITLE = "^Orvindel$"

# Every page reports its load and whether it is shown.
REPORT = """addEventListener('load', function () {{
  fetch('/loaded?page={name}&visibility=' + document.visibilityState); }});"""

# Two links as large as half the page each: the upper one is clicked with the
# middle button, the lower one (target=_blank) with the left button.
LINKS = """<!doctype html><html><head><meta charset="utf-8"><title>Links</title>
<style>body{margin:0} a{display:block;height:50vh;font:40px sans-serif}</style></head>
<body><a id="m" href="/middle.html">middle click me</a>
<a id="b" href="/blank.html" target="_blank">click me</a>
<script>""" + REPORT.format(name="links") + """</script></body></html>"""


def page(name, extra=""):
    return f"""<!doctype html><html><head><meta charset="utf-8"><title>{name}</title></head>
<body><p>{name}</p><script>{REPORT.format(name=name)}{extra}</script></body></html>"""


# The page a target=_blank click opened tries a window of its own a while
# after it loaded: that one is a pop-up.
BLANK = page("blank", "addEventListener('load', function () {"
                      " setTimeout(function () { window.open('/timer-popup.html'); }, 1500); });")

PAGES = {"/links.html": LINKS, "/middle.html": page("middle"), "/blank.html": BLANK,
         "/timer-popup.html": page("timer-popup"), "/handoff.html": page("handoff")}


respond = serve_pages(PAGES, beacons=("/loaded",))


def loads(server, name):
    return [r.query for r in server.requests()
            if r.path == "/loaded" and r.query.startswith(f"page={name}&")]


def wait_loaded(server, proc, name, count=1):
    return server.wait_for(lambda requests: loads(server, name)[count - 1:] or None,
                           PAGE_DEADLINE_S, proc)


def seen(server):
    return [r.target for r in server.requests()]


def run(args, server, browser, fail, home, artifacts):
    proc = browser.proc
    main = wait_for_window(MAIN_TITLE, proc, WINDOW_DEADLINE_S)
    if not fail.check(main, f"no main window within {WINDOW_DEADLINE_S} s"):
        return
    if not fail.check(wait_loaded(server, proc, "links"), f"the links page did not load: {seen(server)}"):
        return
    focus_window(main)
    x, y, w, h = window_geometry(main)

    # The upper link, with the middle button: a tab behind this one.
    xdotool("mousemove", "--window", main, str(w // 2), str(h // 3))
    xdotool("click", "2")
    middle = wait_loaded(server, proc, "middle")
    if fail.check(middle, f"the middle click opened nothing within {PAGE_DEADLINE_S} s: {seen(server)}"):
        fail.check(middle == ["page=middle&visibility=hidden"],
                   f"the link opened in front, not behind: it reported {middle}")
    fail.check(len(loads(server, "links")) == 1, "the page with the links was replaced or reloaded")

    # The lower link, target=_blank, with the left button: a tab, no question.
    xdotool("mousemove", "--window", main, str(w // 2), str(h * 4 // 5))
    xdotool("click", "1")
    blank = wait_loaded(server, proc, "blank")
    if fail.check(blank, f"the target=_blank click opened nothing: {seen(server)}"):
        fail.check(blank == ["page=blank&visibility=visible"], f"the new tab is not shown: {blank}")
    others = [win for win in visible_windows(MAIN_TITLE) if win != main]
    fail.check(not others, "a question came up for a window the user asked for")
    # Its timer's window.open is a pop-up: the question comes.
    question = wait_for_window(MAIN_TITLE, proc, QUESTION_DEADLINE_S, exclude=(main,))
    asked = (question,) if question else ()
    if fail.check(question, f"window.open from a timer asked nothing within {QUESTION_DEADLINE_S} s"):
        take_screenshot(args.screenshot_tool, os.path.join(artifacts, "browsing-question.png"), fail)
        focus_window(question)
        xdotool("key", "Escape")
        time.sleep(0.5)
    fail.check(not [r for r in server.requests() if r.path == "/timer-popup.html"],
               "the pop-up was fetched although nobody allowed it")

    # A second orvindel hands its address over and ends.
    windows_before = set(visible_windows("."))
    started = time.monotonic()
    second = subprocess.run([args.browser, server.url("/handoff.html")], env=browser.env,
                            cwd=home, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=30)
    handoff_s = time.monotonic() - started
    fail.check(second.returncode == 0 and handoff_s <= HANDOFF_DEADLINE_S,
               f"the second orvindel gave {second.returncode} after {handoff_s:.2f} s, expected 0 "
               f"within {HANDOFF_DEADLINE_S} s; it said {second.stderr.decode(errors='replace')!r}")
    print(f"hand-off: {handoff_s * 1000:.0f} ms", flush=True)
    fail.check(wait_loaded(server, proc, "handoff"),
               f"the handed-over address did not load in the first program: {seen(server)}")
    fail.check(proc.poll() is None, "the first program ended")
    new_windows = set(visible_windows(".")) - windows_before
    fail.check(not new_windows, f"windows appeared with the hand-off: "
               f"{[(w, xdotool('getwindowname', w)) for w in new_windows]}")

    # Killed, the tabs come back at the next plain start.
    time.sleep(SESSION_WRITE_S)
    before = {name: len(loads(server, name)) for name in ("links", "middle", "blank", "handoff")}
    browser.kill()
    browser.start_again([])
    for name, count in before.items():
        fail.check(wait_loaded(server, browser.proc, name, count + 1),
                   f"after the kill, a plain start did not load {name} again: {seen(server)}")
    main = wait_for_window(MAIN_TITLE, browser.proc, WINDOW_DEADLINE_S)
    if main:
        time.sleep(0.5)
        take_screenshot(args.screenshot_tool, os.path.join(artifacts, "browsing-restored.png"), fail)


def main():
    args = browser_arguments(__doc__)
    return run_browser_on_private_display(
        "browsing", args, respond, lambda server: [server.url("/links.html")], run,
        tools=("xdotool", "Xvfb", "dbus-daemon"))


if __name__ == "__main__":
    sys.exit(main())
