"""What /proc tells about a process and the processes it started: the tree, start time, memory
and CPU time. Kibibytes and clock ticks, as the kernel gives them."""

import os
import time
from dataclasses import dataclass
from pathlib import Path

CLOCK_TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


class ProcError(RuntimeError):
    """/proc did not hold what a reading needs."""


def proc_stat_fields(pid):
    """The fields of /proc/<pid>/stat after the name; index 0 is the state (field 3)."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    # "pid (name) state ppid ...": the name may hold spaces and ")", so split at the last ")".
    return stat.rsplit(")", 1)[1].split()


def children_of(with_zombies=False):
    """Every process's children: {parent pid: [pid, ...]}. A zombie has ended but not been
    waited for: it holds no memory but still its CPU times."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = proc_stat_fields(entry.name)
        except OSError:
            continue
        if with_zombies or fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    return children


def descendants(pid, with_zombies=False):
    tree = children_of(with_zombies)
    found, pending = [], list(tree.get(pid, []))
    while pending:
        child = pending.pop()
        found.append(child)
        pending.extend(tree.get(child, []))
    return found


def process_start_wall_time(pid):
    """The process's start (its fork) on the wall clock, to one clock tick. starttime counts
    ticks since boot on CLOCK_BOOTTIME, which goes on through suspend like the wall clock."""
    start_ticks = int(proc_stat_fields(pid)[19])  # field 22
    age = time.clock_gettime(time.CLOCK_BOOTTIME) - start_ticks / CLOCK_TICKS_PER_SECOND
    return time.time() - age


# Memory


@dataclass
class Memory:
    """Kibibytes of the main process and the sum over the processes it started (WebKit's web and
    network processes and the bwrap sandbox around the web process); PSS is None where
    smaps_rollup cannot be read."""

    rss: int
    hwm: int
    pss: int | None
    helper_count: int
    helper_rss: int
    helper_pss: int | None

    @property
    def total_rss(self):
        return self.rss + self.helper_rss

    @property
    def total_pss(self):
        return None if self.pss is None or self.helper_pss is None else self.pss + self.helper_pss


def status_kib(pid, name):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    raise ProcError(f"no {name} in /proc/{pid}/status")


def pss_kib(pid):
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    for line in text.splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return None


def memory_of(pid):
    helpers = descendants(pid)
    helper_rss, helper_pss = 0, 0
    for helper in helpers:
        try:
            helper_rss += status_kib(helper, "VmRSS")
        except (OSError, ProcError):  # ended meanwhile, or a kernel thread without memory
            continue
        pss = pss_kib(helper)
        helper_pss = None if pss is None or helper_pss is None else helper_pss + pss
    return Memory(
        rss=status_kib(pid, "VmRSS"),
        hwm=status_kib(pid, "VmHWM"),
        pss=pss_kib(pid),
        helper_count=len(helpers),
        helper_rss=helper_rss,
        helper_pss=helper_pss,
    )


# CPU time


@dataclass
class CpuUse:
    """CPU time of a process and all its descendants over a window of wall-clock time."""

    seconds: float  # CPU seconds, all cores together
    window: float  # wall-clock seconds
    processes: int  # processes seen in the tree at either end of the window

    @property
    def percent_of_one_core(self):
        return 100 * self.seconds / self.window


def tree_cpu_ticks(root):
    """{(pid, start tick): CPU ticks} for root and every descendant, zombies included. A process's
    ticks are its own (utime + stime, all its threads) plus those of its children that ended and
    were waited for (cutime + cstime): so a helper that comes and goes between two readings still
    counts, through its parent. (pid, start tick) tells a process from a later one of that pid."""
    readings = {}
    for pid in [root] + descendants(root, with_zombies=True):
        key_and_ticks = _cpu_ticks(pid)
        if key_and_ticks is not None:
            readings[key_and_ticks[0]] = key_and_ticks[1]
    return readings


def _cpu_ticks(pid):
    try:
        fields = proc_stat_fields(pid)
    except OSError:  # ended and waited for since the tree was read: its parent has its time
        return None
    utime, stime, cutime, cstime = (int(field) for field in fields[11:15])  # fields 14-17
    return (pid, int(fields[19])), utime + stime + cutime + cstime


def _still_running(keys):
    """The readings of those processes (by pid and start tick) that still run."""
    readings = {}
    for pid, start in keys:
        key_and_ticks = _cpu_ticks(pid)
        if key_and_ticks is not None and key_and_ticks[0] == (pid, start):
            readings[key_and_ticks[0]] = key_and_ticks[1]
    return readings


def cpu_use_over(root, seconds):
    """The CPU time root and its descendants use over the next `seconds`. The end's reading also
    takes the processes of the start that have left the tree meanwhile (given to init when their
    parent ended), so their time before the window is not counted as spent in it. Only a process
    that leaves the tree and also ends within the window throws the figure off."""
    began = time.monotonic()
    start = tree_cpu_ticks(root)
    time.sleep(seconds)
    end = _still_running(start.keys()) | tree_cpu_ticks(root)
    window = time.monotonic() - began
    ticks = sum(end.values()) - sum(start.values())
    return CpuUse(seconds=ticks / CLOCK_TICKS_PER_SECOND, window=window, processes=len(start.keys() | end.keys()))
