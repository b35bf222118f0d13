"""A program started under WebDriver the way the end-to-end tests start it, with the moments
its start-up is measured by: its exec, its fork, POST /session, the page's navigation start and
the first status shown.

- Start: the program is launched through a tiny bash launcher that writes $EPOCHREALTIME
  (microseconds) just before it execs the program, in the same process. As a check, the same
  process's start from /proc/<pid>/stat (its fork, in clock ticks of 10 ms) and the moment the
  harness sent POST /session (an upper bound of the duration) are kept too.
- Shown: the moment the status reaches the screen, which is a paint, not the moment it enters
  the page's document: a document can hold its text for a good while before anything is
  painted. The session uses pageLoadStrategy "none", so scripts run while the page still loads.
  The harness polls the page; when a poll finds the status (data-testid="status-text" has its
  text) while the page has not painted anything yet, the first contentful paint (Paint Timing:
  performance.getEntriesByType('paint'), the same wall clock, 1 ms) is the moment it was shown,
  marked "first paint". Should the page have painted before the status was found (a page that
  paints a loading screen first), the moment cannot come before the status entered the
  document: that moment is taken by a MutationObserver the harness installs (marked
  "observed"), or, when the status was already there when the observer arrived, by the poll
  that first saw it (marked "polled", with how late it may be: since the last poll that saw no
  status or, if later, the page's navigation start)."""

import os
import shlex
import time
from dataclasses import dataclass
from pathlib import Path

from zevrin_e2e import App, AppError, WaitTimeout, WebDriverError
from zevrin_e2e.app import PAGE_TIMEOUT

from .proc import children_of, process_start_wall_time

# How often the harness looks once the observer sits in the page; the observer, not the poll,
# gives the moment, so this only needs to keep the extra load on the page low.
WATCHED_POLL_SECONDS = 0.02

# Runs in whatever document the view has: about:blank first, then the page. In the page, it
# installs (once per document) an observer that notes when the status gets its text.
# textContent rather than innerText: no forced layout inside the page's own update.
WATCH_SCRIPT = """
const statusShown = () => {
  const element = document.querySelector('[data-testid="status-text"]');
  return element !== null && element.textContent.trim() !== '';
};
const firstContentfulPaint = () => {
  const paint = performance.getEntriesByName('first-contentful-paint', 'paint')[0];
  return paint === undefined ? null : performance.timeOrigin + paint.startTime;
};
const inPage = location.href !== 'about:blank';
if (inPage && window.__zoBenchWatch === undefined) {
  const watch = { watched: !statusShown(), shownAt: null };
  window.__zoBenchWatch = watch;
  if (watch.watched) {
    const observer = new MutationObserver(() => {
      if (!statusShown()) return;
      watch.shownAt = Date.now();
      observer.disconnect();
    });
    observer.observe(document, { childList: true, subtree: true, characterData: true });
  }
}
const watch = window.__zoBenchWatch;
return {
  inPage,
  shown: inPage && statusShown(),
  watched: watch !== undefined && watch.watched,
  shownAt: watch === undefined ? null : watch.shownAt,
  navigationStart: performance.timeOrigin,
  firstPaint: firstContentfulPaint(),
  now: Date.now(),
};
"""

LAUNCHER = """#!/bin/bash
# Notes the wall-clock moment, then becomes the program: same process, same pid.
printf '%s\\n' "$EPOCHREALTIME" > {stamp}
exec {program} "$@"
"""


@dataclass
class FirstStatus:
    """When the page showed its status, in seconds of the wall clock."""

    shown_at: float
    how: str  # "first paint", "observed" or "polled"
    poll_window: float  # for a polled moment: how long before shown_at it may have come
    navigation_start: float


@dataclass
class StartUp:
    """Seconds from each start moment to the status shown, and to the page's navigation start."""

    from_exec: float
    from_fork: float
    from_post: float
    exec_to_navigation: float
    first_status: FirstStatus


class StartedApp(App):
    """App for `program` (the program or the minimal window), started through the time-noting
    launcher and with pageLoadStrategy "none", so the first status can be watched while the page
    loads. After the start: pid (the program's process) and start_up."""

    def __init__(self, name, program, keep_folders=False, after=None):
        super().__init__(name, keep_folders=keep_folders, after=after)
        self.program = Path(program)

    def capabilities(self):
        self.exec_stamp = self.root / "exec-stamp"
        launcher = self.root / "launch"
        launcher.write_text(LAUNCHER.format(stamp=shlex.quote(str(self.exec_stamp)),
                                            program=shlex.quote(str(self.program))))
        launcher.chmod(0o700)
        self.session_requested_at = time.time()
        return {
            "alwaysMatch": {
                "pageLoadStrategy": "none",
                "webkitgtk:browserOptions": {"binary": str(launcher), "args": ["--automation"]},
            }
        }

    def session_started(self):
        self.pid = self.program_pid()
        proc_start = process_start_wall_time(self.pid)
        first = self.watch_first_status()
        exec_at = float(self.exec_stamp.read_text().strip().replace(",", "."))
        self.start_up = StartUp(
            from_exec=first.shown_at - exec_at,
            from_fork=first.shown_at - proc_start,
            from_post=first.shown_at - self.session_requested_at,
            exec_to_navigation=first.navigation_start - exec_at,
            first_status=first,
        )

    def program_pid(self):
        programs = children_of().get(self.driver.process.pid, [])
        if len(programs) != 1:
            raise AppError(f"expected the program as the driver's only child, found {programs}")
        pid = programs[0]
        running = os.readlink(f"/proc/{pid}/exe")
        if Path(running) != self.program.resolve():
            raise AppError(f"the driver's child {pid} runs {running}, not {self.program}")
        return pid

    def watch_first_status(self):
        deadline = time.monotonic() + PAGE_TIMEOUT
        last_unshown = None  # wall clock, ms, of the last poll that saw no status (in any document)
        found = None  # the poll that first saw the status
        last_seen = "no answer yet"
        while time.monotonic() < deadline:
            try:
                state = self.session.execute(WATCH_SCRIPT)
            except WebDriverError as error:  # the document was replaced under the script
                last_seen = str(error)
                continue
            last_seen = repr(state)
            if state["shown"] and found is None:
                found = state
            if found is not None and state["firstPaint"] is not None:
                return shown_moment(found, state, last_unshown)
            if not state["shown"]:
                last_unshown = state["now"]
            if state["watched"] or found is not None:
                time.sleep(WATCHED_POLL_SECONDS)
        raise WaitTimeout(f"waited {PAGE_TIMEOUT:g} s for the first status shown; last: {last_seen}")


def shown_moment(found, painted, last_unshown):
    """The first status shown, from the poll that found the status and a later poll (or the
    same) that knows the first contentful paint; times in ms of the wall clock."""
    navigation_start = found["navigationStart"] / 1000
    first_paint = painted["firstPaint"]
    if found["firstPaint"] is None:  # in the document before anything was painted
        return FirstStatus(first_paint / 1000, "first paint", 0.0, navigation_start)
    # The observer's note may come only in a later poll.
    if painted["shownAt"] is not None:
        return FirstStatus(max(first_paint, painted["shownAt"]) / 1000, "observed", 0.0, navigation_start)
    # Not shown before its own document's navigation started, nor at the last poll.
    earliest = found["navigationStart"] if last_unshown is None else max(found["navigationStart"], last_unshown)
    return FirstStatus(max(first_paint, found["now"]) / 1000, "polled", (found["now"] - earliest) / 1000,
                       navigation_start)
