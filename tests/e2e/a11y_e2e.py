#!/usr/bin/env python3
"""The real orvindel as a screen reader sees it, through the AT-SPI bus on an
X server and a session bus of its own:

  * with three tabs open, the main window holds a page tab list with one
    page tab per tab, each named by its page's title, exactly one of them
    selected: the tab shown;
  * an editable text field whose text is the shown page's address;
  * the quick panel's and the toolbar's buttons, named;
  * a tab's action, pressed through AT-SPI, shows that tab: it becomes the
    selected one and the address field shows its address.

usage: a11y_e2e.py --browser build/orvindel --screenshot-tool build/x11_screenshot
                   [--artifacts build/artifacts]
"""

import importlib.util
import os
import sys
import time

from harness import (browser_arguments, focus_window, run_browser_on_private_display,
                     wait_for_window, wait_until, xdotool)

WINDOW_DEADLINE_S = 30
PAGE_DEADLINE_S = 30
TREE_DEADLINE_S = 30
TITLES = ["Alpha page", "Beta page", "Gamma page"]
NAMED_BUTTONS = {"Back", "Forward", "Refresh", "Home", "New Tab", "Find", "Downloads"}
BUS = {}


def respond(request):
    for title in TITLES:
        if request.path == "/" + title.split()[0].lower() + ".html":
            page = f"<!doctype html><title>{title}</title><p>{title}</p>"
            return 200, page.encode(), "text/html; charset=utf-8"
    return 404, b"", "text/plain"


def page_url(server, index):
    return server.url("/" + TITLES[index].split()[0].lower() + ".html")


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(pyatspi, root, limit=4000):
    """Every object below `root`, breadth first, without entering the pages
    themselves (the engine's documents are not the shell's)."""
    found, queue = [], [root]
    while queue and len(found) < limit:
        node = queue.pop(0)
        found.append(node)
        try:
            if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                continue
            queue.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            continue
    return [n for n in found if n is not None]


def shell_view(pyatspi, app):
    """(tab list, [(tab name, selected)], address texts, button names)."""
    tab_list, tabs, texts, buttons = None, [], [], set()
    for node in walk(pyatspi, app):
        # The tree changes while it is read (a tab's label and icon change
        # as its page loads): an object the walk found may be gone when it
        # is asked. The next walk finds the tree as it is then.
        try:
            role = node.getRole()
            if role == pyatspi.ROLE_PAGE_TAB_LIST and tab_list is None:
                tab_list = node
                for i in range(node.childCount):
                    tab = node.getChildAtIndex(i)
                    tabs.append((tab.name, tab.getState().contains(pyatspi.STATE_SELECTED)))
            elif role == pyatspi.ROLE_ENTRY and node.getState().contains(pyatspi.STATE_EDITABLE):
                try:
                    node.queryEditableText()
                    texts.append(node.queryText().getText(0, -1))
                except NotImplementedError:
                    pass
            elif role == pyatspi.ROLE_PUSH_BUTTON and node.name:
                buttons.add(node.name)
        except RuntimeError:  # the library's errors (GLib.Error) are RuntimeErrors
            continue
    return tab_list, tabs, texts, buttons


def main():
    # pyatspi comes with the system's python; an interpreter of its own
    # (a virtual environment) hands the run over to it.
    system_python = "/usr/bin/python3"
    if (importlib.util.find_spec("pyatspi") is None and os.path.exists(system_python)
            and os.path.realpath(sys.executable) != os.path.realpath(system_python)):
        os.execv(system_python, [system_python, *sys.argv])
    args = browser_arguments(__doc__)

    def prepare(env, server):
        env.pop("NO_AT_BRIDGE", None)
        env.pop("GTK_A11Y", None)
        BUS["address"] = env.get("DBUS_SESSION_BUS_ADDRESS", "")

    def run(args, server, browser, fail, home, artifacts):
        if not fail.check(BUS.get("address"), "no session bus to reach the AT-SPI bus through"):
            return
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = BUS["address"]
        import pyatspi  # reads the session bus address as it loads

        main_window = wait_for_window("^Orvindel$", browser.proc, WINDOW_DEADLINE_S)
        if not fail.check(main_window, f"no main window within {WINDOW_DEADLINE_S} s"):
            return
        for index in (1, 2):
            focus_window(main_window)
            xdotool("key", "ctrl+t")
            time.sleep(0.5)
            xdotool("key", "ctrl+l")
            xdotool("type", "--delay", "20", page_url(server, index))
            xdotool("key", "Return")
            path = "/" + TITLES[index].split()[0].lower() + ".html"
            fail.check(server.wait_for(lambda rs: True if any(r.path == path for r in rs) else None,
                                       PAGE_DEADLINE_S, browser.proc),
                       f"the tab for {path} did not load")

        app = wait_until(lambda: find_application(pyatspi, browser.proc.pid), TREE_DEADLINE_S)
        if not fail.check(app, "orvindel is not on the AT-SPI bus"):
            return
        expected = [(t, t == TITLES[2]) for t in TITLES]
        view = wait_until(lambda: (lambda v: v if v[1] == expected else None)(shell_view(pyatspi, app)),
                          TREE_DEADLINE_S) or shell_view(pyatspi, app)
        tab_list, tabs, texts, buttons = view
        if not fail.check(tab_list is not None, "no page tab list in the main window"):
            return
        fail.check(tabs == expected, f"page tabs {tabs}, expected {expected}")
        fail.check(sum(1 for _, selected in tabs if selected) == 1,
                   f"exactly one tab must be selected: {tabs}")
        fail.check(page_url(server, 2) in texts,
                   f"no editable text holds the address {page_url(server, 2)}: {texts}")
        missing = NAMED_BUTTONS - buttons
        fail.check(not missing, f"buttons without their names: {sorted(missing)}; named: {sorted(buttons)}")

        # The first tab's action shows it.
        first = tab_list.getChildAtIndex(0)
        action = first.queryAction()
        fail.check(action.nActions >= 1 and action.doAction(0), "the tab's action was refused")
        switched = wait_until(
            lambda: (lambda v: v if [s for _, s in v[1]] == [True, False, False]
                     and page_url(server, 0) in v[2] else None)(shell_view(pyatspi, app)),
            TREE_DEADLINE_S)
        fail.check(switched, "pressing the first tab's action did not show it: "
                             f"{shell_view(pyatspi, app)[1:3]}")

    return run_browser_on_private_display(
        "a11y", args, respond, lambda server: [page_url(server, 0)], run, prepare=prepare)


if __name__ == "__main__":
    sys.exit(main())
