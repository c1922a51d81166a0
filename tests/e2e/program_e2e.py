#!/usr/bin/env python3
"""End-to-end run of the real orvindel binary.

Starts orvindel on a local fixture page and checks, from the outside, what a
user or a web site would notice:

  * the page loads and its script runs (it reports back to our server);
  * the built-in user agent is what the server sees in every request of the
    page and what the page reads from navigator.userAgent;
  * SIGTERM closes the browser like "Exit": status 0 and the settings files
    written with the keys the next start reads;
  * a second start on the same folder reads them back (a home page edited
    in between survives) and keeps every other setting unchanged.

A screenshot of the X screen is left in the artifacts folder for whoever has
to look at a failure. Needs an X display (CTest runs it on one of its own).

usage: program_e2e.py --browser build/orvindel --screenshot-tool build/x11_screenshot
                      [--artifacts build/artifacts]
"""

import configparser
import os
import shutil
import sys
import tempfile
import time
import urllib.parse

from harness import (browser_arguments, BUILTIN_UA, Browser, Failures, LocalServer, become_subreaper, browser_env,
                     describe_status, exit_on_signals, start_session_bus, stop_process, sweep,
                     take_screenshot)

PAGE_TITLE = "Orvindel e2e page"
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e_page.html")

BEACON_DEADLINE_S = 40
RESTART_BEACON_DEADLINE_S = 30
EXIT_DEADLINE_S = 20

# Keys the next start reads back; all of them must survive a close.
REQUIRED_KEYS = {
    "Config": ["Homepage", "Brskaja", "Socialbar", "Favicons", "Progresscolor", "ForBack",
               "Brisitemp", "kam", "dmenu", "urlviden", "backtext", "transparent",
               "popblock", "TABS"],
    "Qmenu": ["Hide"],
    "hmenu": ["hide", "x", "y"],
}
SETTINGS_FILES = ["Orvindel.cfg", "Progset.cfg", "color.cld", "uas.cfg"]
UAS_LINES = 6
HOME_MARKER = "http://127.0.0.1:9/orvindel-e2e-home"  # never loaded: the address on the command line wins


class FixtureServer:
    """Serves the fixture page and collects the beacon its script sends with
    what the browser says about itself; every request is logged with its
    User-Agent."""

    def __init__(self, page):
        def respond(request):
            if request.path == "/beacon":
                return 204, b"", "text/plain"
            if request.path == "/e2e_page.html":
                return 200, page, "text/html; charset=utf-8"
            return 404, b"not here\n", "text/plain"
        self._server = LocalServer(respond)
        self.url = self._server.url("/e2e_page.html")

    def requests(self):
        return self._server.requests()

    def wait_for_beacon(self, count, deadline_s, proc):
        """The `count`-th beacon's query, or None after the deadline or if `proc` died."""
        def beacon(requests):
            sent = [r for r in requests if r.path == "/beacon"]
            if len(sent) < count:
                return None
            query = urllib.parse.parse_qs(sent[count - 1].query)
            return {k: v[0] for k, v in query.items()}
        return self._server.wait_for(beacon, deadline_s, proc)

    def close(self):
        self._server.close()


# --- the checks -------------------------------------------------------------

def read_settings(data_dir, fail):
    """Orvindel.cfg as {section(lower): {key(lower): value}}, or None."""
    path = os.path.join(data_dir, "Orvindel.cfg")
    # INI keys are case-insensitive (configparser folds them); sections are
    # folded here because configparser keeps their case.
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    if not os.path.isfile(path):
        return None  # reported with the other missing files
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            parser.read_file(f)
    except OSError as e:
        fail.check(False, f"cannot read {path}: {e}")
        return None
    except configparser.Error as e:
        fail.check(False, f"Orvindel.cfg is not valid INI: {e}")
        return None
    sections = {}
    for name in parser.sections():
        if not fail.check(name.lower() not in sections,
                          f"Orvindel.cfg has section [{name}] twice (differing only in case)"):
            continue
        sections[name.lower()] = dict(parser.items(name))
    return sections


def check_settings(data_dir, fail):
    for name in SETTINGS_FILES:
        fail.check(os.path.isfile(os.path.join(data_dir, name)), f"{name} was not written to {data_dir}")

    sections = read_settings(data_dir, fail)
    if sections is not None:
        for section, keys in REQUIRED_KEYS.items():
            values = sections.get(section.lower())
            if not fail.check(values is not None, f"Orvindel.cfg has no [{section}] section"):
                continue
            missing = [k for k in keys if k.lower() not in values]
            fail.check(not missing, f"Orvindel.cfg [{section}] lacks {', '.join(missing)}")
        config = sections.get("config", {})
        # A first run takes SEARCH's default 0, which selects the first
        # engine, and closing writes that engine back as 0.
        fail.check(config.get("search", "").strip() == "0",
                   f"Orvindel.cfg [Config] has SEARCH={config.get('search')!r}, not the first engine 0")
        fail.check(config.get("backtext", "0").strip() == "0",
                   f"Orvindel.cfg [Config] backtext is {config.get('backtext')!r}, not 0")
        holders = [s for s, v in sections.items() if "speedsearch" in v]
        fail.check(not holders, f"Orvindel.cfg writes SPEEDSEARCH (in [{', '.join(holders)}])")

    uas_path = os.path.join(data_dir, "uas.cfg")
    try:
        with open(uas_path, "rb") as f:
            uas = f.read()
    except OSError:
        return sections, None  # already reported above
    lines = uas.split(b"\r\n")
    ended = uas.endswith(b"\r\n")
    if ended:
        lines.pop()
    fail.check(ended and len(lines) == UAS_LINES and not any(b"\n" in l or b"\r" in l for l in lines),
               f"uas.cfg must be {UAS_LINES} lines each ended by CR LF, got {uas!r}")
    texts = [l.decode(errors="replace") for l in lines]
    fail.check(texts == sorted(texts, key=str.casefold),
               f"uas.cfg lines are not sorted case-insensitively: {texts}")
    return sections, uas


def settings_changes(before, after):
    changes = []
    for section in sorted(set(before) | set(after)):
        old, new = before.get(section, {}), after.get(section, {})
        for key in sorted(set(old) | set(new)):
            if old.get(key) != new.get(key):
                changes.append(f"[{section}] {key}: {old.get(key)!r} -> {new.get(key)!r}")
    return changes


def set_homepage(data_dir, value):
    """Rewrites the Homepage line of [Config] in place, keeping the rest of the
    file byte for byte. False when there is no such line."""
    path = os.path.join(data_dir, "Orvindel.cfg")
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    section = None
    for i, line in enumerate(lines):
        text = line.strip()
        if text.startswith(b"[") and text.endswith(b"]"):
            section = text[1:-1].strip().lower()
        elif section == b"config" and b"=" in text and text.split(b"=", 1)[0].strip().lower() == b"homepage":
            ending = line[len(line.rstrip(b"\r\n")):]
            lines[i] = line[:line.index(b"=") + 1] + value.encode() + ending
            with open(path, "wb") as f:
                f.write(b"".join(lines))
            return True
    return False


def check_user_agent(server, beacon, fail):
    fail.check(beacon.get("title") == PAGE_TITLE,
               f"page reported title {beacon.get('title')!r}, expected {PAGE_TITLE!r}")
    fail.check(beacon.get("ua") == BUILTIN_UA,
               f"navigator.userAgent is {beacon.get('ua')!r}, expected {BUILTIN_UA!r}")
    requests = server.requests()
    fail.check(any(r.path == "/e2e_page.html" for r in requests),
               "the server never saw the page request")
    wrong = {}
    for r in requests:
        # The tab's site icon is the program's own fetch, not the page's, and
        # it may come before or after the page's beacon (chrome_e2e checks it).
        if r.path == "/favicon.ico":
            continue
        if r.user_agent != BUILTIN_UA:
            wrong.setdefault(r.user_agent, []).append(r.path)
    fail.check(not wrong, "requests without the built-in User-Agent header: " +
               "; ".join(f"{', '.join(sorted(set(paths)))} sent {ua!r}" for ua, paths in wrong.items()))


def run_session(label, browser_path, server, env, logs_dir, beacon_count, beacon_deadline_s,
                fail, logs, while_open=None):
    """Start, wait for the page, optionally act on the open window, then SIGTERM.
    Returns True when the browser loaded the page and closed cleanly."""
    browser = Browser(browser_path, [server.url], env, os.path.join(logs_dir, f"e2e-{label}.log"))
    ok = False
    try:
        beacon = server.wait_for_beacon(beacon_count, beacon_deadline_s, browser.proc)
        if beacon is None:
            early = browser.proc.poll()
            fail.check(False, f"{label}: no beacon from the page within {beacon_deadline_s} s"
                              + ("" if early is None else f" (orvindel ended first: {describe_status(early)})"))
        elif while_open:
            while_open(beacon)
        status = browser.terminate(EXIT_DEADLINE_S)
        closed = fail.check(status == 0,
                            f"{label}: after SIGTERM orvindel gave {describe_status(status)} "
                            f"within {EXIT_DEADLINE_S} s, expected exit status 0")
        ok = beacon is not None and closed
    finally:
        browser.kill()
        logs.append((label, browser))
    return ok


def main():
    args = browser_arguments(__doc__)

    if not os.environ.get("DISPLAY"):
        print("FAIL: no DISPLAY; run the test under tests/support/with_x_server", flush=True)
        return 1
    for path in (args.browser, args.screenshot_tool):
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            print(f"FAIL: {path} is not an executable file", flush=True)
            return 1

    exit_on_signals()

    artifacts = os.path.abspath(args.artifacts)
    os.makedirs(artifacts, exist_ok=True)
    screenshot = os.path.join(artifacts, "e2e-window.png")
    if os.path.exists(screenshot):
        os.remove(screenshot)  # a stale picture from an earlier run would mislead
    kept_data = os.path.join(artifacts, "e2e-data")
    shutil.rmtree(kept_data, ignore_errors=True)

    fail = Failures()
    logs = []  # (label, Browser) of every start, printed when something failed
    become_subreaper()
    home = tempfile.mkdtemp(prefix="orvindel-e2e-")
    bus_proc = None
    server = None
    try:
        bus_proc, bus_address = start_session_bus(home)
        env = browser_env(home, bus_address)
        data_dir = os.path.join(env["XDG_DATA_HOME"], "Orvindel")
        with open(FIXTURE, "rb") as f:
            server = FixtureServer(f.read())
        keep = {bus_proc.pid} if bus_proc else set()

        def first_window(beacon):
            check_user_agent(server, beacon, fail)
            time.sleep(1.0)  # the beacon leaves on "load"; give the window a moment to paint
            take_screenshot(args.screenshot_tool, screenshot, fail)

        first_ok = run_session("first-start", args.browser, server, env, artifacts, 1,
                               BEACON_DEADLINE_S, fail, logs, first_window)
        sweep(keep)
        first_settings, first_uas = check_settings(data_dir, fail)
        if os.path.isdir(data_dir):
            shutil.copytree(data_dir, kept_data)

        # Second start on the same folder. The home page is edited in between,
        # as a user of an earlier session would have set it: the new value
        # proves the file is read back, and closing again must keep every
        # other setting as it was.
        if not (first_ok and not fail.messages):
            print("program_e2e: restart check skipped after the failures above", flush=True)
        elif fail.check(set_homepage(data_dir, HOME_MARKER), "Orvindel.cfg [Config] has no Homepage line to edit"):
            expected = {s: dict(v) for s, v in first_settings.items()}
            expected["config"]["homepage"] = HOME_MARKER
            if run_session("restart", args.browser, server, env, artifacts, 2,
                           RESTART_BEACON_DEADLINE_S, fail, logs):
                sweep(keep)
                again, again_uas = check_settings(data_dir, fail)
                if again is not None:
                    changed = settings_changes(expected, again)
                    fail.check(not changed, "after the restart Orvindel.cfg differs from what was read: "
                               + "; ".join(changed))
                fail.check(first_uas == again_uas, f"a restart changed uas.cfg: {first_uas!r} -> {again_uas!r}")
    finally:
        if server:
            server.close()
        stop_process(bus_proc)
        sweep()
        shutil.rmtree(home, ignore_errors=True)

    if fail.messages:
        for label, browser in logs:
            print(f"--- orvindel output, {label} ---\n{browser.output()}\n--- end of output ---", flush=True)
        print(f"program_e2e: {len(fail.messages)} failure(s); artifacts in {artifacts}", flush=True)
        return 1
    print(f"program_e2e: passed; screenshot at {screenshot}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
