#!/usr/bin/env python3
"""Downloads of the real orvindel against local servers, on an X server of
its own, with the desktop's download folder set to ~/Incoming:

  * a file served with Content-Disposition: attachment opens the save
    dialog in ~/Incoming with the server's name; Enter saves it there, whole,
    and no partial file is left beside it;
  * a file whose connection is cut before its declared length leaves
    nothing under its name, and no partial file either.

usage: downloads_e2e.py --browser build/orvindel --screenshot-tool build/x11_screenshot
                        [--artifacts build/artifacts]
"""

import os
import socket
import sys
import threading
import time

from harness import (browser_arguments, focus_window, run_browser_on_private_display,
                     wait_for_window, wait_until, xdotool)

DIALOG_DEADLINE_S = 30
FILE_DEADLINE_S = 30
SAVE_TITLE = "^Save File$"
BODY = bytes(range(256)) * 4096          # 1 MiB
CUT_DECLARED = 8 * 1024 * 1024
CUT_SENT = 256 * 1024

# The page asks the server, again and again, where to go next: the test
# starts each download by answering.
PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><title>Downloads</title></head>
<body><p>Downloads page</p><script>
async function poll() {
  try {
    const next = await (await fetch('/next')).text();
    if (next) location.href = next;
  } catch (e) {}
  setTimeout(poll, 300);
}
poll();
</script></body></html>"""


class Next:
    """The address the page goes to next, told once."""

    def __init__(self):
        self._lock = threading.Lock()
        self._value = b""

    def set(self, url):
        with self._lock:
            self._value = url.encode()

    def take(self):
        with self._lock:
            value, self._value = self._value, b""
            return value


NEXT = Next()


def respond(request):
    if request.path == "/":
        return 200, PAGE, "text/html; charset=utf-8"
    if request.path == "/next":
        return 200, NEXT.take(), "text/plain"
    if request.path == "/report.bin":
        return 200, BODY, "application/octet-stream", {
            "Content-Disposition": 'attachment; filename="report.bin"'}
    return 404, b"", "text/plain"


class CutServer:
    """Answers every request with the head of a large attachment, then holds
    the connection until `cut` is set and closes it short of the length it
    declared."""

    def __init__(self):
        self.cut = threading.Event()
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(conn,), daemon=True).start()

    def _answer(self, conn):
        with conn:
            try:
                conn.recv(65536)
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                             b"Content-Disposition: attachment; filename=\"broken.bin\"\r\n"
                             b"Cache-Control: no-store\r\n"
                             b"Content-Length: " + str(CUT_DECLARED).encode() + b"\r\n\r\n")
                conn.sendall(b"x" * CUT_SENT)
                self.cut.wait(60)
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.cut.set()
        self.sock.close()


def configure(home):
    os.makedirs(os.path.join(home, "Incoming"))
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    with open(os.path.join(home, "config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Incoming"\n')


def save_in_dialog(browser, fail, what):
    dialog = wait_for_window(SAVE_TITLE, browser.proc, DIALOG_DEADLINE_S)
    if not fail.check(dialog is not None, f"{what}: no save dialog within {DIALOG_DEADLINE_S} s"):
        return False
    focus_window(dialog)
    time.sleep(0.5)
    # The dialog opens in the download folder with the name filled in.
    xdotool("key", "Return")
    return True


def main():
    args = browser_arguments(__doc__)
    cut_server = CutServer()

    def run(args, server, browser, fail, home, artifacts):
        folder = os.path.join(home, "Incoming")
        listing = lambda: sorted(os.listdir(folder))

        NEXT.set(server.url("/report.bin"))
        if not save_in_dialog(browser, fail, "attachment"):
            return
        target = os.path.join(folder, "report.bin")

        def whole():
            return listing() == ["report.bin"] and os.path.getsize(target) == len(BODY)

        done = wait_until(whole, FILE_DEADLINE_S)
        fail.check(done, f"the attachment did not end as ~/Incoming/report.bin alone: {listing()}")
        if done:
            with open(target, "rb") as f:
                fail.check(f.read() == BODY, "report.bin does not hold the bytes served")

        NEXT.set(f"http://127.0.0.1:{cut_server.port}/broken.bin")
        if not save_in_dialog(browser, fail, "cut-off download"):
            return
        # The head is written into a partial file before the cut.
        partial = wait_until(lambda: [n for n in listing() if n != "report.bin"], FILE_DEADLINE_S)
        fail.check(partial and all(n != "broken.bin" for n in partial),
                   f"while running the download must be under a partial name only: {partial}")
        cut_server.cut.set()
        cleaned = wait_until(lambda: listing() == ["report.bin"], FILE_DEADLINE_S)
        fail.check(cleaned, f"a cut-off download left files behind: {listing()}")
        time.sleep(1.0)
        fail.check(listing() == ["report.bin"], f"files came back after the failure: {listing()}")

    try:
        return run_browser_on_private_display(
            "downloads", args, respond, lambda server: [server.url("/")], run,
            configure=configure)
    finally:
        cut_server.close()


if __name__ == "__main__":
    sys.exit(main())
