"""Waiting for the page or a process to reach a state, with a deadline instead of a sleep."""

import os
import time


class WaitTimeout(AssertionError):
    """The awaited state did not come in time; says what was awaited and what was last seen."""


class WaitAbandoned(AssertionError):
    """The awaited state can no longer come (the program ended): raised by a condition to end
    the wait at once instead of at its deadline."""


# Every limit of the harness is an outer bound for a machine that is doing other work too: a wait
# ends as soon as its condition holds, so a generous limit costs nothing when the program is right.
# ZO_E2E_PATIENCE multiplies them all (1 gives the limits a quiet machine needs).
PATIENCE = float(os.environ.get("ZO_E2E_PATIENCE") or 3)


def patience(seconds):
    """`seconds` as a limit on this machine: the quiet machine's figure times ZO_E2E_PATIENCE."""
    return seconds * PATIENCE


def wait_until(condition, description, timeout=None, interval=0.1):
    """Calls condition() until it answers something true and returns that. Exceptions count as
    "not yet" (an element may not exist yet) and the last one is reported on timeout, except
    WaitAbandoned, which ends the wait. `timeout` defaults to patience(10)."""
    if timeout is None:
        timeout = patience(10)
    deadline = time.monotonic() + timeout
    last_seen = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last_seen = f"last answer: {value!r}"
        except WaitAbandoned:
            raise
        except Exception as error:  # noqa: BLE001 - any failure means "not yet"
            last_seen = f"last failure: {type(error).__name__}: {error}"
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"waited {timeout:g} s for {description}; {last_seen}")
        time.sleep(interval)
