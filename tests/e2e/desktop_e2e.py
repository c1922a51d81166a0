#!/usr/bin/env python3
"""The program as the desktop and a terminal see it, from outside:

  * --help, -h, --version and an unknown option answer with DISPLAY and
    WAYLAND_DISPLAY unset: the usage on standard output and exit 0, the
    version "Orvindel 1.2.0.0", one line naming the option and exit 2;
  * a copy in a folder whose path holds a space and a '%' registers itself
    (replacing a per-user entry of an older copy) and then `xdg-open` and
    `gio open` of a local address, with no desktop environment, start that
    copy on that address;
  * a registration that cannot write says why on standard error, exit 1;
  * installed with its entry (a staged `cmake --install`), registration names
    the installed entry and removes a per-user one that would shadow it;
  * the installed program's main window has the WM_CLASS that its entry
    names as StartupWMClass.

usage: desktop_e2e.py --browser build/orvindel --build-dir build [--artifacts build/artifacts]
"""

import argparse
import configparser
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness import (Browser, Failures, LocalServer, become_subreaper, browser_env, exit_on_signals,
                     missing_tool, start_session_bus, start_x_server, stop_process, sweep, use_display,
                     wait_for_window, wait_until)

VERSION = "Orvindel 1.2.0.0\n"
OPEN_DEADLINE_S = 40
TYPES = ["x-scheme-handler/http", "x-scheme-handler/https", "text/html", "application/x-mimearchive"]
OLDER = """[Desktop Entry]
Type=Application
Name=Orvindel
Exec=/old/copy/orvindel %U
MimeType=x-scheme-handler/http;
"""
# What tells a desktop session that xdg-open would use instead of its own
# reading of the entries.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                     "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                     "MATE_DESKTOP_SESSION_ID", "BROWSER", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                     "WAYLAND_DISPLAY", "XAUTHORITY")


def run(command, env, **kw):
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=60,
                          stdin=subprocess.DEVNULL, **kw)


def check_options(browser, fail):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for option in ("--help", "-h"):
        done = run([browser, option], env)
        fail.check(done.returncode == 0 and done.stdout.startswith("Usage: orvindel")
                   and done.stderr == "",
                   f"{option}: exit {done.returncode}, stdout {done.stdout[:80]!r}, stderr {done.stderr!r}")
    done = run([browser, "--version"], env)
    fail.check((done.returncode, done.stdout, done.stderr) == (0, VERSION, ""),
               f"--version: exit {done.returncode}, stdout {done.stdout!r}, stderr {done.stderr!r}")
    done = run([browser, "--no-such-option", "http://127.0.0.1:9/"], env)
    fail.check(done.returncode == 2 and done.stdout == "" and done.stderr.count("\n") == 1
               and "--no-such-option" in done.stderr and "--help" in done.stderr,
               f"unknown option: exit {done.returncode}, stdout {done.stdout!r}, stderr {done.stderr!r}")


def processes_of(program):
    """Pids of the processes whose executable is `program`."""
    real = os.path.realpath(program)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == real:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def end_processes(program, deadline_s=20):
    """SIGTERM to every process of `program` (all started by this test), and
    whether they were all gone before the deadline."""
    for pid in processes_of(program):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    return wait_until(lambda: not processes_of(program), deadline_s)


def desktop_env(home, bus_address, display):
    env = browser_env(home, bus_address)
    for name in DESKTOP_VARIABLES:
        env.pop(name, None)
    env["DISPLAY"] = display
    # The system's own data stays readable (icons, the MIME database); the
    # defaults come from the temporary home's mimeapps.list.
    env["XDG_DATA_DIRS"] = os.path.join(home, "system") + ":/usr/local/share:/usr/share"
    env["XDG_CONFIG_DIRS"] = os.path.join(home, "system-config")
    os.makedirs(os.path.join(home, "system", "applications"), exist_ok=True)
    os.makedirs(os.path.join(env["XDG_DATA_HOME"], "applications"), exist_ok=True)
    return env


def check_openers(browser, home, bus_address, display, server, fail):
    """Registration from a copy in a hostile folder, then each opener."""
    folder = os.path.join(home, "copy of orvindel 100% sure")
    os.makedirs(folder)
    copy = os.path.join(folder, "orvindel")
    shutil.copy2(browser, copy)
    env = desktop_env(os.path.join(home, "openers"), bus_address, display)
    entry = os.path.join(env["XDG_DATA_HOME"], "applications", "orvindel.desktop")
    with open(entry, "w") as f:
        f.write(OLDER)

    done = run([copy, "--set-default-browser"], env)
    if not fail.check(done.returncode == 0, f"--set-default-browser from {folder!r} exited "
                                            f"{done.returncode}: {done.stderr}"):
        return
    with open(entry) as f:
        text = f.read()
    fail.check("/old/copy" not in text, f"the older copy's entry was kept: {text!r}")
    valid = run(["desktop-file-validate", entry], env)
    fail.check(valid.returncode == 0, f"desktop-file-validate: {valid.stdout}{valid.stderr}")
    for kind in TYPES:
        answer = run(["gio", "mime", kind], env).stdout
        fail.check("orvindel.desktop" in answer, f"gio mime {kind}: {answer!r}")

    for opener, path in ((["xdg-open"], "/by-xdg-open"), (["gio", "open"], "/by-gio-open")):
        url = server.url(path + "?a=%25b")
        log = open(os.path.join(home, f"{path[1:]}.log"), "wb")
        proc = subprocess.Popen([*opener, url], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log, start_new_session=True)
        seen = server.wait_for(
            lambda reqs: next((r for r in reqs if r.path == path), None), OPEN_DEADLINE_S, proc)
        if seen is None and proc.poll() is not None:
            # gio open hands the address over and returns; the copy goes on.
            seen = server.wait_for(
                lambda reqs: next((r for r in reqs if r.path == path), None), OPEN_DEADLINE_S,
                subprocess.Popen(["sleep", str(OPEN_DEADLINE_S)]))
        fail.check(seen is not None and seen.query == "a=%25b",
                   f"{' '.join(opener)} {url}: the server saw no request for it "
                   f"({[r.target for r in server.requests()]})")
        fail.check(bool(processes_of(copy)), f"{' '.join(opener)} started no process of {copy!r}")
        fail.check(end_processes(copy), f"the copy started by {' '.join(opener)} outlived SIGTERM")
        if proc.poll() is None:
            proc.kill()
        proc.wait(timeout=10)
        log.close()
        if fail.messages:
            with open(os.path.join(home, f"{path[1:]}.log"), errors="replace") as f:
                print(f"--- {' '.join(opener)} output ---\n{f.read()[-4000:]}", flush=True)

    # Nowhere to write the entry: the reason on standard error, exit 1.
    blocked = desktop_env(os.path.join(home, "blocked"), bus_address, display)
    apps = os.path.join(blocked["XDG_DATA_HOME"], "applications")
    shutil.rmtree(apps)
    with open(apps, "w") as f:
        f.write("a file where the folder would be\n")
    done = run([copy, "--set-default-browser"], blocked)
    fail.check(done.returncode == 1 and "could not register" in done.stderr
               and "applications" in done.stderr,
               f"registration with nowhere to write: exit {done.returncode}, stderr {done.stderr!r}")


def check_installed(build_dir, home, bus_address, display, fail):
    """A staged install: the installed entry is named, none of the user's
    shadows it, and the window's class is the entry's StartupWMClass."""
    stage = os.path.join(home, "stage")
    done = subprocess.run(["cmake", "--install", build_dir, "--prefix", stage],
                          capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    if not fail.check(done.returncode == 0, f"cmake --install: {done.stdout}{done.stderr}"):
        return
    env = desktop_env(os.path.join(home, "installed"), bus_address, display)
    env["XDG_DATA_DIRS"] = os.path.join(stage, "share") + ":/usr/local/share:/usr/share"
    env["PATH"] = os.path.join(stage, "bin") + ":" + env.get("PATH", "/usr/bin:/bin")
    installed = os.path.join(stage, "bin", "orvindel")
    user_entry = os.path.join(env["XDG_DATA_HOME"], "applications", "orvindel.desktop")
    with open(user_entry, "w") as f:
        f.write(OLDER)
    done = run([installed, "--set-default-browser"], env)
    fail.check(done.returncode == 0, f"installed --set-default-browser: {done.returncode} {done.stderr}")
    fail.check(not os.path.exists(user_entry), "a per-user entry still shadows the installed one")
    for kind in TYPES:
        answer = run(["gio", "mime", kind], env).stdout
        fail.check("orvindel.desktop" in answer, f"gio mime {kind}: {answer!r}")

    entry = configparser.ConfigParser(interpolation=None)
    entry.read(os.path.join(stage, "share", "applications", "orvindel.desktop"))
    wm_class = entry.get("Desktop Entry", "StartupWMClass", fallback=None)
    fail.check(wm_class is not None, "the installed entry has no StartupWMClass")
    if not shutil.which("xprop"):
        fail.check(False, "xprop is not installed (scripts/install-deps installs it)")
        return
    browser = Browser(installed, ["about:blank"], env, os.path.join(home, "installed.log"))
    try:
        window = wait_for_window("Orvindel", browser.proc, 30)
        if fail.check(window is not None, "the installed program showed no window"):
            done = run(["xprop", "-id", window, "WM_CLASS"], env)
            # WM_CLASS(STRING) = "orvindel", "Orvindel": the instance, then the class.
            classes = [part.strip().strip('"') for part in done.stdout.partition("=")[2].split(",")]
            fail.check(len(classes) == 2 and classes[1] == wm_class,
                       f"WM_CLASS {done.stdout.strip()!r}, the entry says StartupWMClass={wm_class}")
        status = browser.terminate(20)
        fail.check(status == 0, f"the installed program gave {status} after SIGTERM")
    finally:
        browser.kill()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--browser", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--artifacts", default="artifacts")
    args = ap.parse_args()
    if missing_tool(("xdg-open", "gio", "desktop-file-validate", "Xvfb", "xdotool")):
        return 1
    exit_on_signals()
    become_subreaper()
    fail = Failures()
    home = tempfile.mkdtemp(prefix="orvindel-desktop-")
    x_proc = bus_proc = server = None
    try:
        check_options(args.browser, fail)
        x_proc, display = start_x_server()
        if not x_proc:
            print("FAIL: Xvfb did not start", flush=True)
            return 1
        use_display(display)
        bus_proc, bus_address = start_session_bus(home)
        server = LocalServer(lambda request: (200, b"<title>Opened</title>opened", "text/html"))
        check_openers(os.path.abspath(args.browser), home, bus_address, display, server, fail)
        check_installed(os.path.abspath(args.build_dir), home, bus_address, display, fail)
    finally:
        if server:
            server.close()
        for proc in (bus_proc, x_proc):
            stop_process(proc)
        sweep()
        shutil.rmtree(home, ignore_errors=True)
    if fail.messages:
        print(f"desktop_e2e: {len(fail.messages)} failure(s)", flush=True)
        return 1
    print("desktop_e2e: passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
