#!/usr/bin/env python3
"""Serves the WebAssembly build's page from 127.0.0.1, opens it in headless Chromium and checks
what the page shows: the test program's passing report, exit status 0 and its listing of the
ten test cases (names byte for byte), and every output check matching its committed file.

Usage: check_page.py PAGE_DIR [--chromium PATH] [--timeout SECONDS]

Chromium is driven over its DevTools protocol on a pipe (--remote-debugging-pipe: requests on
its descriptor 3, answers on 4, each a JSON text ended by a NUL byte), so nothing listens on a
port but the page's own server, which is bound to the loopback. The browser's own background
traffic is turned off; as root (CI) it runs without its sandbox, which refuses to start as root.
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program"))
from check_report import TEST_CASES  # noqa: E402  (the registration table, names as bytes)

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps", "--disable-extensions",
    "--mute-audio", "--remote-debugging-pipe",
]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm",
                                                                                ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class DevTools:
    """The DevTools protocol over Chromium's pipe: one request at a time, events skipped."""

    def __init__(self, to_browser, from_browser):
        self.to_browser = os.fdopen(to_browser, "wb", buffering=0)
        self.from_browser = os.fdopen(from_browser, "rb", buffering=0)
        self.pending = b""
        self.next_id = 0

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.to_browser.write(json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def receive(self):
        while b"\0" not in self.pending:
            chunk = self.from_browser.read(65536)
            if not chunk:
                raise RuntimeError("Chromium closed its DevTools pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)


def evaluate(tools, session, expression):
    result = tools.call("Runtime.evaluate", session, expression=expression, returnByValue=True)
    if "exceptionDetails" in result:
        raise RuntimeError("the page's script failed: %s" % result["exceptionDetails"])
    return result["result"].get("value")


# What the page shows: every run's role, title, exit status, verdict and output, and the verdict.
PAGE_STATE = """!document.body || !document.getElementById('verdict') ? '{"state": "loading", "runs": []}' :
JSON.stringify({
    state: document.body.dataset.state,
    verdict: document.getElementById('verdict').textContent,
    runs: Array.from(document.querySelectorAll('#runs section')).map(s => ({
        role: s.dataset.role, title: s.querySelector('h2').textContent, status: s.dataset.status || '',
        match: s.dataset.match || '', output: (s.querySelector('pre.output') || {}).textContent || '',
        text: s.innerText })),
    text: document.body.innerText })"""


def open_page(chromium, url, timeout):
    """The page's state once its programs have run (or the timeout passed)."""
    profile = tempfile.mkdtemp(prefix="tesk-chromium-")
    to_browser_read, to_browser = os.pipe()
    from_browser, from_browser_write = os.pipe()
    flags = CHROMIUM_FLAGS + ["--user-data-dir=" + profile]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    # The pipe's ends become the browser's descriptors 3 and 4.
    command = ["/bin/sh", "-c", 'exec "$0" "$@" 3<&%d 4>&%d' % (to_browser_read, from_browser_write),
               chromium] + flags + ["about:blank"]
    browser = subprocess.Popen(command, pass_fds=(to_browser_read, from_browser_write), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.close(to_browser_read)
    os.close(from_browser_write)
    errors = []
    drain = threading.Thread(target=lambda: errors.append(browser.stderr.read()), daemon=True)
    drain.start()
    try:
        tools = DevTools(to_browser, from_browser)
        target = tools.call("Target.createTarget", url=url)["targetId"]
        session = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        deadline = time.monotonic() + timeout
        while True:
            state = json.loads(evaluate(tools, session, PAGE_STATE))
            if state["state"] == "done" or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        try:
            tools.call("Browser.close")
        except RuntimeError:
            pass
        return state
    except RuntimeError as error:
        browser.kill()
        drain.join(5)
        sys.exit("FAIL: %s\n--- Chromium's standard error ---\n%s" % (error, b"".join(errors).decode(errors="replace")))
    finally:
        try:
            browser.wait(30)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        shutil.rmtree(profile, ignore_errors=True)


def problems_of(state):
    """What the page shows that it should not, as a list of texts (empty when it passed)."""
    problems = []
    if state["state"] != "done":
        problems.append("the page did not finish its programs in time")
    runs = state["runs"]
    tests = [run for run in runs if run["role"] == "test"]
    report = next((run for run in tests if "--list-tests" not in run["title"]), None)
    listing = next((run for run in tests if "--list-tests" in run["title"]), None)
    total = sum(count for _, _, count in TEST_CASES)
    summary = "All tests passed (%d assertions in %d test cases)" % (total, len(TEST_CASES))
    if report is None:
        problems.append("the page has no run of the test program")
    else:
        if report["status"] != "0":
            problems.append("the test program exited with %s" % report["status"])
        if summary not in report["output"]:
            problems.append("the report lacks %r" % summary)
    if listing is None:
        problems.append("the page has no listing of the test cases")
    else:
        # Windows-1252 text of the listing's bytes: 0xD7 is U+00D7 there, as in latin-1.
        expected = "".join("  %s\n      %s\n" % (name.decode("latin-1"), tag.decode()) for name, tag, _ in TEST_CASES)
        if expected not in listing["output"]:
            problems.append("the listing does not show the ten test cases as registered:\n%s" % listing["output"])
        if listing["status"] != str(len(TEST_CASES)):
            problems.append("the listing exited with %s, not %d" % (listing["status"], len(TEST_CASES)))
    checks = [run for run in runs if run["role"] == "check"]
    if not checks:
        problems.append("the page has no output checks")
    for run in checks:
        if run["match"] != "yes":
            problems.append("%s: %s" % (run["title"], run["text"]))
    if state["verdict"] != "PASS":
        problems.append("the page's verdict is %r" % state["verdict"])
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--timeout", type=float, default=300)
    args = parser.parse_args()

    handler = functools.partial(QuietHandler, directory=args.page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    try:
        state = open_page(args.chromium, url, args.timeout)
    finally:
        server.shutdown()
    problems = problems_of(state)
    if problems:
        sys.exit("FAIL: the page at %s shows:\n  %s\n--- the page's text ---\n%s"
                 % (url, "\n  ".join(problems), state["text"]))
    checks = [run["title"] for run in state["runs"] if run["role"] == "check"]
    print("the page passed in Chromium: the test program's report, its listing, and %d output check(s): %s"
          % (len(checks), ", ".join(checks)))


if __name__ == "__main__":
    main()
