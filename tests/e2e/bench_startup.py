"""The program beside its floor, a minimal WebKitGTK window started the same way: start-up,
memory at idle and CPU at idle, measured from outside under Xvfb through WebKitWebDriver.

    scripts/bench-startup [--build DIR] [--runs N] [--idle SECONDS] [--cpu-seconds SECONDS] [--quick]

Each run starts the program and the minimal window (tools/minimal_window) afresh, one after
the other, the order swapped from run to run so that the machine's moods hit both alike.
Each start takes:

1. Start-up: from the process's exec to the status shown on the page (the header's
   data-testid="status-text" gets its text; the minimal window's page holds it from the
   start). See zevrin_bench/started_app.py. The program is started twice in its own fresh
   folders: the first start of an installation shows the terms gate, which the harness passes
   (with the welcome after it) as a user does; the second is the start a user sees every day.
   The table compares the second with the minimal window and gives the first beside it.
2. Memory, after --idle seconds left alone: VmRSS, VmHWM and PSS of the main process (for the
   program: the back end and the GTK/WebKit UI process in one) and the RSS and PSS sums of the
   processes it started (WebKit's web and network processes and their bwrap sandbox). PSS
   splits shared pages among the processes that map them, so other programs using the same
   libraries at the time lower it; RSS does not move with them. The program's own share is the
   difference of the medians.
3. CPU at idle: the CPU time of the process and every process it started (see
   zevrin_bench/proc.py) over the next --cpu-seconds, as a share of one core.

The program then gets one software key; once the page shows it, 2 and 3 are taken again.

The tables give the median and the range over the runs. Everything runs under Xvfb with
software rendering, so the figures compare builds and the floor on one machine rather than
describe a desktop."""

import argparse
import os
import sys
import time
from dataclasses import dataclass
from pathlib import Path

from zevrin_e2e import AppError, WaitTimeout, WebDriverError
from zevrin_bench.proc import CpuUse, Memory, ProcError, cpu_use_over, memory_of
from zevrin_bench.report import print_report
from zevrin_bench.started_app import StartedApp, StartUp

DEFAULT_RUNS = 5
# Idle starts once the start's own work has ended: the first requests and paints take the first
# few seconds (measured: 14 % of a core between seconds 2 and 6, under 0.6 % from second 6 on).
DEFAULT_IDLE_SECONDS = 10.0
DEFAULT_CPU_SECONDS = 30.0
KEY_PRODUCT = "Bench Key"


@dataclass
class Subject:
    """What is started: the program (which also gets a key) or the minimal window."""

    name: str
    path: Path
    plugs_key: bool


@dataclass
class Idle:
    memory: Memory
    cpu: CpuUse


@dataclass
class Launch:
    start_up: StartUp  # the program: a later start, the terms accepted
    first_start_up: StartUp | None  # the program only: the installation's first start
    no_key: Idle
    one_key: Idle | None  # the program only
    seconds: float


@dataclass
class Settings:
    runs: int
    idle_seconds: float
    cpu_seconds: float


def left_alone(app, settings):
    time.sleep(settings.idle_seconds)
    memory = memory_of(app.pid)
    return Idle(memory, cpu_use_over(app.pid, settings.cpu_seconds))


def click(app, test_id):
    app.click(f'[data-testid="{test_id}"]')


def pass_first_start(app):
    """Agrees to the terms and leaves the welcome, as a first-time user does."""
    app.wait_until(lambda: app.texts('[data-testid="terms-agree"]'), "the terms gate")
    click(app, "terms-agree-checkbox")
    click(app, "terms-agree")
    app.wait_until(lambda: app.texts('[data-testid="welcome-start"]'), "the welcome")
    click(app, "welcome-start")
    app.wait_until(lambda: not app.texts('[data-testid="welcome-start"]'), "the welcome to close")


def launch(subject, number, settings):
    began = time.monotonic()
    name = f"bench-{subject.path.name}-{number}"
    first = None
    if subject.plugs_key:
        with StartedApp(f"{name}-first", subject.path, keep_folders=True) as first:
            pass_first_start(first)
    with StartedApp(name, subject.path, after=first) as app:
        no_key = left_alone(app, settings)
        one_key = None
        if subject.plugs_key:
            app.plug("bench", preset="ctap21", product=KEY_PRODUCT)
            app.wait_until(lambda: app.find('[data-testid="status-pill"]').attribute("data-connected") == "true",
                           "the page to show the plugged key")
            one_key = left_alone(app, settings)
    return Launch(app.start_up, first and first.start_up, no_key, one_key, time.monotonic() - began)


def run_alternating(subjects, settings):
    """{subject name: [Launch, ...]}, one launch of each subject per run, the order swapped
    every run."""
    launches = {subject.name: [] for subject in subjects}
    for number in range(1, settings.runs + 1):
        order = subjects if number % 2 else list(reversed(subjects))
        for subject in order:
            try:
                launches[subject.name].append(launch(subject, number, settings))
            except (AppError, WaitTimeout, WebDriverError, ProcError, OSError) as error:
                raise RuntimeError(f"run {number} of {subject.name} failed: {error}") from error
    return launches


def required_program(variable):
    value = os.environ.get(variable)
    if not value or not os.access(value, os.X_OK):
        raise RuntimeError(f"{variable} does not name a program ({value!r}): run this through scripts/bench-startup")
    return Path(value)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=DEFAULT_RUNS, help=f"starts of each (default {DEFAULT_RUNS})")
    parser.add_argument("--idle", type=float, default=DEFAULT_IDLE_SECONDS,
                        help=f"seconds left alone before the memory is read (default {DEFAULT_IDLE_SECONDS:g})")
    parser.add_argument("--cpu-seconds", type=float, default=DEFAULT_CPU_SECONDS,
                        help=f"seconds of idle over which the CPU time is taken (default {DEFAULT_CPU_SECONDS:g})")
    parser.add_argument("--quick", action="store_true", help="one run, short windows: only checks the bench works")
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.runs, arguments.idle, arguments.cpu_seconds = 1, 0.5, 2.0
    if arguments.runs < 1 or arguments.idle < 0 or arguments.cpu_seconds <= 0:
        parser.error("--runs must be at least 1, --idle not negative and --cpu-seconds positive")
    return Settings(arguments.runs, arguments.idle, arguments.cpu_seconds)


def main():
    settings = parse_arguments()
    try:
        subjects = [
            Subject("program", required_program("ZO_E2E_PROGRAM"), plugs_key=True),
            Subject("minimal window", required_program("ZO_BENCH_MINIMAL_WINDOW"), plugs_key=False),
        ]
        launches = run_alternating(subjects, settings)
    except RuntimeError as error:
        print(f"bench_startup: {error}", file=sys.stderr)
        return 1
    print_report(subjects, launches, settings)
    return 0


if __name__ == "__main__":
    sys.exit(main())
