#!/usr/bin/env python3
"""The built program receiving N sACN universes at 44 frames a second, beside
olad and a bare C receiver, back to back in one run.

Each universe is a desk's long fade: channel 1 changes in every frame and
enters 200-255 once every 100 frames; the show has one cue per universe on
that channel, sending /f/<n> to the desk's OSC listener. For each N and each
receiver (the program, olad patched for N universes, the floor) the same desk
starts every universe at once, as a desk powering up does, and the run
measures two parts apart: the start, from the desk's first packet for
--warm seconds, and then the steady window. For each part it prints:

  CPU        of the whole process (% of one core)
  main       of the program's main thread
  dropped    datagrams the kernel dropped on the receiver's sockets (the
             floor also says what it read of what was sent, in all)
  fires      fires heard of those expected (entries sent in that part)
  p50 .. max DMX-in -> OSC-out, from just before the entering datagram left
             the desk to the fire's arrival
  held       the program's main-thread holds of 10 ms or more, from its own
             finer watch (PARLANE_HOLD_TRACE_MS=10; each measured short by at
             most a quarter of that): the longest, and their sum
  RSS        resident memory at the end of the window (program and olad)

Everything runs in a network namespace of its own (the script re-runs itself
under `unshare --net`), where the desk's universes go out of one end of a veth
pair (DESK_IFACE) and the receivers hear them on the other (IFACE: olad takes
no loopback interface); nothing leaves the namespace. The cues' OSC goes to
127.0.0.1. The
IGMP membership limit is that namespace's own: raised to N + 64 for the runs,
and left at the kernel's 20 for the stock-limit run (--stock). At that limit
olad hears only the universes its socket could join, so its CPU there is not
a figure to compare with. Socket buffers: the
program and the floor ask for net.core.rmem_max; olad takes
net.core.rmem_default, which is the whole machine's: --raise-rmem-default sets
it to rmem_max for the run and puts it back after.

Needs root (the namespace, olad's own user), olad, cc, and the bench build:
  cmake --preset bench && cmake --build build/bench -j2 \\
      --target parlane bench_dmxprogram_show
  sudo bench/dmx_program.py [--universes 64,256,512] [--window 20] [--stock]
      [--only program] [--xvfb] [--perf out.data] [--perf-start out.data] [--raise-rmem-default]
      [--heaptrack /tmp/parlane.heap]
"""
import argparse
import glob
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICK = os.sysconf("SC_CLK_TCK")
OSC_PORT = 57990
IFACE = "dmxbench"
IFACE_IP = "10.201.0.1"
DESK_IFACE = "dmxdesk"
DESK_IP = "10.201.0.2"
HOLD_TRACE_MS = 10  # the program writes every main-thread hold this long or longer


def fail(text):
    print("dmx_program: " + text, file=sys.stderr)
    sys.exit(1)


def cpu_ticks(path):
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def socket_inodes(pid):
    inodes = set()
    for fd in glob.glob("/proc/%d/fd/*" % pid):
        try:
            link = os.readlink(fd)
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    return inodes


def udp_drops(pid):
    inodes = socket_inodes(pid)
    total = 0
    with open("/proc/net/udp") as f:
        next(f)
        for line in f:
            cols = line.split()
            if cols[9] in inodes:
                total += int(cols[-1])
    return total


class Sample:
    def __init__(self, pid, main_thread):
        self.pid = pid
        self.main_thread = main_thread
        self.at = time.monotonic()
        self.whole = cpu_ticks("/proc/%d/stat" % pid)
        self.main = cpu_ticks("/proc/%d/task/%d/stat" % (pid, pid)) if main_thread else 0
        self.drops = udp_drops(pid)
        self.threads = {}
        if main_thread:
            for task in glob.glob("/proc/%d/task/*" % pid):
                try:
                    with open(task + "/comm") as f:
                        name = f.read().strip()
                    self.threads[(os.path.basename(task), name)] = cpu_ticks(task + "/stat")
                except OSError:
                    pass


def share(before, after, field):
    seconds = after.at - before.at
    return 100.0 * (getattr(after, field) - getattr(before, field)) / TICK / seconds


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.05)
    fail("gave up waiting for " + what)


class Program:
    """The built program in a home of its own, shown offscreen or on Xvfb."""

    def __init__(self, args, universes):
        self.home = tempfile.mkdtemp(prefix="parlane-dmxprog-")
        show = os.path.join(args.build, "bench", "bench_dmxprogram_show")
        subprocess.run([show, self.home, str(universes), str(OSC_PORT), IFACE], check=True)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "PARLANE_HOLD_TRACE_MS": str(HOLD_TRACE_MS)}
        for key, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[key] = os.path.join(self.home, sub)
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        self.xvfb = None
        if args.xvfb:
            display = ":%d" % (200 + os.getpid() % 500)
            self.xvfb = subprocess.Popen(["Xvfb", display, "-nolisten", "tcp", "-screen", "0", "1920x1080x24"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: os.path.exists("/tmp/.X11-unix/X" + display[1:]), 10, "Xvfb")
            env["DISPLAY"] = display
            env["QT_QPA_PLATFORM"] = "xcb"
        else:
            env["QT_QPA_PLATFORM"] = "offscreen"
        self.err_path = os.path.join(self.home, "stderr.txt")
        self.err = open(self.err_path, "w")
        program = [os.path.join(args.build, "src", "parlane")]
        self.traced = bool(args.heaptrack)
        if self.traced:
            # heaptrack runs the program as its child and writes the profile
            # once the program has ended.
            program = ["heaptrack", "-o", "%s.%d" % (args.heaptrack, universes)] + program
        self.process = subprocess.Popen(program, env=env, stdout=subprocess.DEVNULL, stderr=self.err)
        self.pid = self.process.pid
        if self.traced:
            child = []

            def started():
                out = subprocess.run(["pgrep", "-P", str(self.process.pid), "-x", "parlane"], capture_output=True,
                                     text=True).stdout.split()
                child[:] = out
                return bool(out)

            wait_for(started, 30, "the program under heaptrack")
            self.pid = int(child[0])
        try:
            wait_for(lambda: self.log_has(" cue entries. ENABLED."), 60, "the program's start")
        except BaseException:
            self.stop()
            raise

    def log_has(self, part):
        for path in glob.glob(os.path.join(self.home, "state", "Parlane", "logs", "*")):
            with open(path, errors="replace") as f:
                if part in f.read():
                    return True
        return False

    def holds(self):
        """The holds the program's trace wrote so far, in ms, in order."""
        out = []
        with open(self.err_path, errors="replace") as f:
            for line in f:
                if line.startswith("main thread held ") and line.rstrip().endswith(" ms"):
                    out.append(float(line.split()[3]))
        return out

    def stop(self):
        if self.traced:
            os.kill(self.pid, signal.SIGTERM)
        else:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(180 if self.traced else 30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        self.err.close()
        shutil.rmtree(self.home, ignore_errors=True)


class Olad:
    """olad with its E1.31 plugin alone, on IFACE, one input port per universe."""

    def __init__(self, universes):
        user = pwd.getpwnam("olad")
        self.dir = tempfile.mkdtemp(prefix="parlane-dmxprog-olad-")
        for plugin in ("artnet", "dummy", "e131", "espnet", "ftdidmx", "gpio", "karate", "kinet", "milinst",
                       "opendmx", "openpixelcontrol", "osc", "pathport", "renard", "sandnet", "shownet", "spi",
                       "stageprofi", "uartdmx", "usbdmx", "usbserial", "dmx4linux", "nanoleaf"):
            path = os.path.join(self.dir, "ola-%s.conf" % plugin)
            with open(path, "w") as f:
                if plugin == "e131":
                    f.write("enabled = true\nip = %s\ninput_ports = %d\noutput_ports = 0\n" % (IFACE_IP, universes))
                else:
                    f.write("enabled = false\n")
            os.chown(path, user.pw_uid, user.pw_gid)
        os.chown(self.dir, user.pw_uid, user.pw_gid)
        self.log = open(os.path.join(self.dir, "olad.log"), "w")
        self.process = subprocess.Popen(
            ["runuser", "-u", "olad", "--", "olad", "--config-dir", self.dir, "--log-level", "2",
             "--no-register-with-dns-sd", "--no-http"], stdout=self.log, stderr=subprocess.STDOUT)
        device = []

        def found():
            out = subprocess.run(["ola_dev_info"], capture_output=True, text=True).stdout
            for line in out.splitlines():
                if line.startswith("Device ") and ": E1.31" in line:
                    device.append(line.split()[1].rstrip(":"))
                    return True
            return False

        try:
            wait_for(found, 30, "olad's E1.31 device")
            # Patching is olad's slowest step: a few at a time.
            pending = []
            for u in range(1, universes + 1):
                pending.append(subprocess.Popen(["ola_patch", "--device", device[0], "--port", str(u - 1),
                                                 "--input", "--universe", str(u)], stdout=subprocess.DEVNULL))
                if len(pending) == 8:
                    for p in pending:
                        p.wait()
                    pending = []
            for p in pending:
                p.wait()
        except BaseException:
            self.stop()
            raise
        # runuser forks olad itself: measure olad, not runuser.
        children = subprocess.run(["pgrep", "-P", str(self.process.pid)], capture_output=True, text=True).stdout
        self.pid = int(children.split()[0]) if children.split() else self.process.pid

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Floor:
    def __init__(self, rig, universes, seconds):
        self.process = subprocess.Popen([rig, "floor", IFACE, str(universes), str(seconds)], stdout=subprocess.PIPE,
                                        text=True)
        self.pid = self.process.pid
        # Joined once its sockets exist; a join takes no time worth waiting on.
        wait_for(lambda: len(socket_inodes(self.pid)) > 0, 10, "the floor's sockets")
        time.sleep(0.2)

    def stop(self):
        out, _ = self.process.communicate()
        self.read = json.loads(out.strip().splitlines()[-1])


def record(pid, out):
    return subprocess.Popen(["perf", "record", "-F", "499", "--call-graph", "dwarf,16384", "-p", str(pid), "-o", out],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_one(args, rig, kind, universes):
    if kind == "program":
        subject = Program(args, universes)
    elif kind == "olad":
        subject = Olad(universes)
    else:
        subject = Floor(rig, universes, args.warm + args.window + 3)
    desk = subprocess.Popen([rig, "desk", DESK_IFACE, str(universes), str(args.warm), str(args.window), str(OSC_PORT)],
                            stdout=subprocess.PIPE, text=True)
    first = before = after = None
    holds_at_start = holds_at_window = holds_at_end = []
    rss = 0
    perf = None
    try:
        for line in desk.stdout:
            line = line.strip()
            if line == "desk start":
                first = Sample(subject.pid, kind == "program")
                if kind == "program":
                    holds_at_start = subject.holds()
                if args.perf_start and kind == "program":
                    perf = record(subject.pid, "%s.%d" % (args.perf_start, universes))
            elif line == "window start":
                before = Sample(subject.pid, kind == "program")
                if kind == "program":
                    holds_at_window = subject.holds()
                if perf:
                    perf.send_signal(signal.SIGINT)
                    perf.wait()
                    perf = None
                if args.perf and kind == "program":
                    perf = record(subject.pid, "%s.%d" % (args.perf, universes))
            elif line == "window end":
                after = Sample(subject.pid, kind == "program")
                rss = resident_kib(subject.pid)
                if kind == "program":
                    holds_at_end = subject.holds()
                if perf:
                    perf.send_signal(signal.SIGINT)
                    perf.wait()
            elif line.startswith("{"):
                figures = json.loads(line)
        desk.wait()
    finally:
        subject.stop()
    result = {"kind": kind, "N": universes, "cpu": share(before, after, "whole"),
              "dropped": after.drops - before.drops, "sent": figures["sent"],
              "start_cpu": share(first, before, "whole"), "start_dropped": before.drops - first.drops,
              "rss_mib": rss / 1024.0}
    if kind == "program":
        result["main"] = share(before, after, "main")
        result["start_main"] = share(first, before, "main")
        result["start_holds"] = holds_at_window[len(holds_at_start):]
        result["holds"] = holds_at_end[len(holds_at_window):]
        result.update(figures)
        seconds = after.at - before.at
        threads = []
        for key, ticks in after.threads.items():
            if key in before.threads:
                threads.append((100.0 * (ticks - before.threads[key]) / TICK / seconds, key[1]))
        result["threads"] = sorted(threads, reverse=True)[:6]
    if kind == "floor":
        result["read"] = subject.read["read"]
    return result


def show(r):
    lines = []
    for part, prefix in (("start ", "start_"), ("steady", "")):
        line = "N=%-4d %-8s %s CPU %6.1f %%" % (r["N"], r["kind"], part, r[prefix + "cpu"])
        if r["kind"] == "program":
            line += "  main %5.1f %%" % r[prefix + "main"]
        line += "  dropped %d" % r[prefix + "dropped"]
        if r["kind"] == "program":
            holds = r[prefix + "holds"]
            line += "  fires %d of %d  p50 %.2f  p90 %.2f  p99 %.2f  max %.1f ms  held max %.0f ms, sum %.0f ms" % (
                r[prefix + "heard"], r[prefix + "expected"], r[prefix + "p50_us"] / 1000, r[prefix + "p90_us"] / 1000,
                r[prefix + "p99_us"] / 1000, r[prefix + "max_us"] / 1000, max(holds, default=0), sum(holds))
        lines.append(line)
    tail = " " * 16 + "RSS %.1f MiB" % r["rss_mib"]
    if r["kind"] == "floor":
        tail += "  read %d of %d sent" % (r["read"], r["sent"])
    if r["kind"] == "program":
        tail += "  stray fires %d\n" % r["stray"] + " " * 16 + "threads: " + ", ".join(
            "%s %.1f %%" % (n, c) for c, n in r["threads"])
    lines.append(tail)
    print("\n".join(lines), flush=True)


def inside(args):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "link", "add", IFACE, "type", "veth", "peer", "name", DESK_IFACE], check=True)
    for name, ip in ((IFACE, IFACE_IP), (DESK_IFACE, DESK_IP)):
        subprocess.run(["ip", "addr", "add", ip + "/24", "dev", name], check=True)
        subprocess.run(["ip", "link", "set", name, "up"], check=True)
    # Both ends are this namespace's: a datagram from the desk's address
    # arrives from an address of this host, which the kernel takes only when
    # told to.
    for key in ("all/rp_filter", IFACE + "/rp_filter"):
        with open("/proc/sys/net/ipv4/conf/" + key, "w") as f:
            f.write("0")
    with open("/proc/sys/net/ipv4/conf/%s/accept_local" % IFACE, "w") as f:
        f.write("1")
    rig_dir = tempfile.mkdtemp(prefix="parlane-dmxprog-rig-")
    try:
        measure(args, os.path.join(rig_dir, "sacn_rig"))
    finally:
        shutil.rmtree(rig_dir, ignore_errors=True)


def measure(args, rig):
    subprocess.run(["cc", "-O2", "-pthread", "-o", rig, os.path.join(HERE, "dmxprogram", "sacn_rig.c")], check=True)
    with open("/proc/sys/net/core/rmem_max") as f:
        rmem_max = int(f.read())
    with open("/proc/sys/net/core/rmem_default") as f:
        rmem_default = int(f.read())
    print("machine: %d cores, load %s; rmem_max %d, rmem_default %d; window %g s after a start of %g s" % (
        os.cpu_count(), " ".join("%.1f" % x for x in os.getloadavg()), rmem_max, rmem_default, args.window,
        args.warm), flush=True)
    kinds = args.only.split(",")
    limits = [("raised", None)] + ([("stock", 20)] if args.stock else [])
    for limit_name, limit in limits:
        for n in [int(x) for x in args.universes.split(",")]:
            with open("/proc/sys/net/ipv4/igmp_max_memberships", "w") as f:
                f.write(str(limit if limit else n + 64))
            print("-- %d universes, IGMP limit %s (%d)" % (n, limit_name, limit if limit else n + 64), flush=True)
            for kind in kinds:
                show(run_one(args, rig, kind, n))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--universes", default="64,256,512")
    parser.add_argument("--window", type=float, default=20)
    parser.add_argument("--warm", type=float, default=4, help="the start part, from the desk's first packet")
    parser.add_argument("--only", default="program,olad,floor")
    parser.add_argument("--stock", action="store_true", help="also run at the kernel's stock IGMP limit of 20")
    parser.add_argument("--xvfb", action="store_true", help="show the window on Xvfb instead of offscreen")
    parser.add_argument("--perf", help="record the program's window with perf into <this>.<N>")
    parser.add_argument("--perf-start", help="record the program's start part with perf into <this>.<N>")
    parser.add_argument("--raise-rmem-default", action="store_true")
    parser.add_argument("--heaptrack", help="run the program under heaptrack, its profile into <this>.<N>.zst")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.in_namespace:
        inside(args)
        return
    if os.geteuid() != 0:
        fail("needs root: a network namespace of its own, and olad's own user")
    for tool in ("olad", "ola_patch", "ola_dev_info", "cc", "unshare", "ip", "runuser"):
        if not shutil.which(tool):
            fail(tool + " is missing (scripts/deps.sh installs the peers)")
    for built in (os.path.join(args.build, "src", "parlane"), os.path.join(args.build, "bench", "bench_dmxprogram_show")):
        if "program" in args.only.split(",") and not os.path.exists(built):
            fail(built + " is not built")
    restore = None
    if args.raise_rmem_default:
        with open("/proc/sys/net/core/rmem_default") as f:
            restore = f.read().strip()
        with open("/proc/sys/net/core/rmem_max") as f:
            raised = f.read().strip()
        with open("/proc/sys/net/core/rmem_default", "w") as f:
            f.write(raised)
    try:
        status = subprocess.run(["unshare", "--net", sys.executable] + sys.argv + ["--in-namespace"]).returncode
    finally:
        if restore:
            with open("/proc/sys/net/core/rmem_default", "w") as f:
                f.write(restore)
    sys.exit(status)


if __name__ == "__main__":
    main()
