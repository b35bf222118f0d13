"""The benchmark's tables: the program beside the minimal window, medians and ranges."""

import os
import statistics

# What the program is to stay within at idle and at start (design decisions, section 8).
IDLE_CPU_GOAL_PERCENT = 1.0
START_UP_RATIO_GOAL = 1.1


def median_and_range(values, show):
    """"median [min-max]" of the values that are there; show(None) when none is."""
    present = [value for value in values if value is not None]
    if not present:
        return show(None)
    return f"{show(statistics.median(present))} [{show(min(present))}-{show(max(present))}]"


def median_or_none(values):
    present = [value for value in values if value is not None]
    return statistics.median(present) if present else None


def ms(seconds):
    return f"{seconds * 1000:.1f}"


def mib(kib):
    return "n/a" if kib is None else f"{kib / 1024:.1f}"


def signed_mib(kib):
    return "n/a" if kib is None else f"{kib / 1024:+.1f}"


def percent(value):
    return f"{value:.2f}"


def how_shown(first):
    if first.how != "polled":
        return first.how
    return f"polled, <= {first.poll_window * 1000:.0f} ms late"


def print_header(subjects, settings):
    program, floor = subjects
    print("Zevrin Ostrel beside a minimal WebKitGTK window, under Xvfb (software rendering)")
    print(f"  program:        {program.path}")
    print(f"  minimal window: {floor.path}")
    print(f"  {settings.runs} start(s) of each, alternating; memory after {settings.idle_seconds:g} s left alone, "
          f"then CPU over {settings.cpu_seconds:g} s")
    print("  load average at the end: {:.2f} {:.2f} {:.2f} (1, 5, 15 minutes; {} cores)".format(
        *os.getloadavg(), os.cpu_count()))
    print()


def print_start_up(subjects, launches):
    program, floor = (launches[subject.name] for subject in subjects)
    print("Start-up: exec to the status shown, ms (page: exec to the page's navigation start);")
    print("the program's every-day start (the terms accepted in an earlier start)")
    print(f"{'run':>3}  {'program':>8} {'page':>7}  {'how':<26}  {'minimal':>8} {'page':>7}  {'how':<26}  ratio")
    ratios = []
    for number, (ours, theirs) in enumerate(zip(program, floor), 1):
        ratio = ours.start_up.from_exec / theirs.start_up.from_exec
        ratios.append(ratio)
        print(f"{number:>3}  {ms(ours.start_up.from_exec):>8} {ms(ours.start_up.exec_to_navigation):>7}  "
              f"{how_shown(ours.start_up.first_status):<26}  {ms(theirs.start_up.from_exec):>8} "
              f"{ms(theirs.start_up.exec_to_navigation):>7}  {how_shown(theirs.start_up.first_status):<26}  {ratio:.2f}")
    ours_median = statistics.median(launch.start_up.from_exec for launch in program)
    theirs_median = statistics.median(launch.start_up.from_exec for launch in floor)
    rows = (
        ("program, from exec", [launch.start_up.from_exec for launch in program]),
        ("program, from fork", [launch.start_up.from_fork for launch in program]),
        ("program, from POST /session", [launch.start_up.from_post for launch in program]),
        ("program, first start, from exec", [launch.first_start_up.from_exec for launch in program]),
        ("minimal window, from exec", [launch.start_up.from_exec for launch in floor]),
        ("minimal window, from fork", [launch.start_up.from_fork for launch in floor]),
    )
    for label, values in rows:
        print(f"  {label:<32} {median_and_range(values, ms)} ms")
    first_median = statistics.median(launch.first_start_up.from_exec for launch in program)
    print(f"  {'ratio of the medians':<32} {ours_median / theirs_median:.2f} "
          f"(per run {min(ratios):.2f}-{max(ratios):.2f}; goal at most {START_UP_RATIO_GOAL:g})")
    print(f"  {'first start beside the floor':<32} {first_median / theirs_median:.2f}")
    print("  median [min-max]; from fork: /proc starttime in 10 ms ticks rounded down (up to 10 ms")
    print("  too long); from POST: an upper bound; polled: the moment of the first poll that saw it")
    print()


MEMORY_ROWS = (
    ("main process VmRSS", lambda memory: memory.rss),
    ("main process VmHWM", lambda memory: memory.hwm),
    ("main process PSS", lambda memory: memory.pss),
    ("helpers' RSS sum", lambda memory: memory.helper_rss),
    ("helpers' PSS sum", lambda memory: memory.helper_pss),
    ("total RSS", lambda memory: memory.total_rss),
    ("total PSS", lambda memory: memory.total_pss),
)


def print_memory(subjects, launches, settings):
    program, floor = (launches[subject.name] for subject in subjects)
    columns = (
        [launch.no_key.memory for launch in program],
        [launch.no_key.memory for launch in floor],
        [launch.one_key.memory for launch in program],
    )
    print(f"Memory at idle, MiB (after {settings.idle_seconds:g} s left alone)")
    print(f"{'':<20}  {'program, no key':<21}  {'minimal window':<21}  {'own share':>9}  program, one key")
    for label, reading in MEMORY_ROWS:
        values = [[reading(memory) for memory in column] for column in columns]
        ours, theirs = median_or_none(values[0]), median_or_none(values[1])
        own = None if ours is None or theirs is None else ours - theirs
        print(f"{label:<20}  {median_and_range(values[0], mib):<21}  {median_and_range(values[1], mib):<21}  "
              f"{signed_mib(own):>9}  {median_and_range(values[2], mib)}")
    counts = ["/".join(str(count) for count in sorted({memory.helper_count for memory in column}))
              for column in columns[:2]]
    print("  median [min-max]; own share: the program's median minus the minimal window's;")
    print(f"  helpers: the processes the main process started, {counts[0]} for the program and {counts[1]} for the")
    print("  minimal window (WebKitWebProcess in two bwrap sandbox processes, WebKitNetworkProcess)")
    print()


def print_cpu(subjects, launches, settings):
    program, floor = (launches[subject.name] for subject in subjects)
    rows = (
        ("program, no key", [launch.no_key.cpu for launch in program]),
        ("program, one key", [launch.one_key.cpu for launch in program]),
        ("minimal window", [launch.no_key.cpu for launch in floor]),
    )
    print(f"CPU at idle, % of one core over {settings.cpu_seconds:g} s (the process and every process it started)")
    for label, uses in rows:
        counts = "/".join(str(count) for count in sorted({use.processes for use in uses}))
        print(f"  {label:<18} {median_and_range([use.percent_of_one_core for use in uses], percent):<28} "
              f"({counts} processes)")
    print(f"  median [min-max]; goal for the program at most {IDLE_CPU_GOAL_PERCENT:g} %")
    print()


def print_report(subjects, launches, settings):
    """subjects: the program, then the minimal window; launches: {subject name: [Launch, ...]}."""
    print_header(subjects, settings)
    print_start_up(subjects, launches)
    print_memory(subjects, launches, settings)
    print_cpu(subjects, launches, settings)
    seconds = [launch.seconds for runs in launches.values() for launch in runs]
    print(f"One start of either, idle readings included, took {statistics.mean(seconds):.1f} s on average")
