#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Telvane's benchmarks, each measured side by side with its floor in one run.

Runs inside a private Xvfb (and, when there is one, a private session bus and a
network of its own that has only loopback); `./dev bench` sets all that up. Every
program gets a scratch home; the web managers are the stand-in bench-indi-web.py on
free loopback ports. Nothing is contacted but 127.0.0.1. In a network of its own,
each stand-in that says its INDI server runs has a real indiserver behind it, on a
free port that its active profile gives; elsewhere none runs (indiserver listens on
every interface), and the report says so.

  (a) idle CPU of Telvane polling a stand-in whose INDI server runs, "real use" (its
      own web manager, log file on) and "polling only" (a web manager it did not
      start), against bench-poller (the same GETs, one shared network manager)
  (b) a burst of 1,000,000 lines of 100 bytes from Telvane's own web manager until the
      last line is in the log file, against the same stand-in piped into a file and
      against bench-reader (a minimal Qt reader that time-stamps each line into a file)
  (c) start-up, exec to window mapped, against bare windows with the same libraries
  (d) resident and private (USS) memory after 1 minute and at the end (30 minutes,
      --quick: 4), against the bare window linked to Telvane's libraries
  (e) the D-Bus messages a second of Telvane's tray icon while nothing changes
  (f) CPU per poll tick with big unchanged answers (1000 profiles, 500 drivers)
      against small ones (10 profiles, 10 drivers)
  (g) CPU per line of the shown log view holding 20,000 paragraphs, 10 lines a second
      against none
"""

import argparse
import fcntl
import json
import os
import platform
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.realpath(__file__))
STANDIN = os.path.join(HERE, "bench-indi-web.py")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PROFILE = "Simulators"


def burst_module():
    import importlib.util

    loader_spec = importlib.util.spec_from_file_location("bench_indi_web_lines", STANDIN)
    module = importlib.util.module_from_spec(loader_spec)
    # Only the line maker is wanted; loading the module also loads the tests' fake,
    # which starts nothing by itself.
    loader_spec.loader.exec_module(module)
    return module


# --- the machine -------------------------------------------------------------------


def loopback_up():
    """Brings up lo in a network namespace of our own, where it starts down."""
    SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        flags = struct.unpack("16sh", fcntl.ioctl(s, SIOCGIFFLAGS, struct.pack("16sh", b"lo", 0)))[1]
        if not flags & IFF_UP:
            fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))


def interfaces():
    return sorted(name for _, name in socket.if_nameindex())


def cpu_seconds(pid):
    """utime + stime of the whole process (every thread, dead ones too)."""
    with open("/proc/%d/stat" % pid) as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_run_ns(pid):
    """Nanoseconds each thread has run, from the scheduler's own count: finer than
    utime + stime, but a thread that ends takes its share along."""
    times = {}
    folder = "/proc/%d/task" % pid
    for tid in os.listdir(folder):
        try:
            with open(os.path.join(folder, tid, "schedstat")) as file:
                times[tid] = int(file.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return times


def memory_kib(pid, key):
    with open("/proc/%d/status" % pid) as file:
        for line in file:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


# A window's image shared with the X server (MIT-SHM: a memfd, or a System V segment).
# Its pages count as private unless the server has them in memory too. The bench's
# windows all open at the top left, one over the other, and the image of one Telvane
# or the other has been seen to count as private, a different one from run to run:
# not the program's doing.
X_SHARED_IMAGE = ("/memfd:xorg", "/SYSV")


def private_kib_by_kind(pid):
    """The private memory of each kind of mapping: the heap, other anonymous memory
    (thread stacks and arenas...), the window's image shared with the X server, the
    program's own file, and libraries and other files (pages only this process has in
    memory)."""
    kinds = dict.fromkeys(("heap", "other anonymous", "image shared with X", "program file", "libraries and other files"), 0)
    program = os.path.realpath("/proc/%d/exe" % pid)
    kind = None
    with open("/proc/%d/smaps" % pid) as file:
        for line in file:
            fields = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = fields[5] if len(fields) > 5 else ""
                if name == "[heap]":
                    kind = "heap"
                elif not name.startswith("/"):
                    kind = "other anonymous"
                elif name.startswith(X_SHARED_IMAGE):
                    kind = "image shared with X"
                elif os.path.realpath(name) == program:
                    kind = "program file"
                else:
                    kind = "libraries and other files"
            elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                kinds[kind] += int(fields[1])
    return kinds


def without_x_image(kinds):
    """The private memory of private_kib_by_kind() but the image shared with X."""
    return sum(kinds.values()) - kinds["image shared with X"]


def private_kib(pid):
    """The process's own memory (USS): what its end would give back."""
    total = 0
    with open("/proc/%d/smaps_rollup" % pid) as file:
        for line in file:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


# A port once given is not given again: a web manager's and its INDI server's are
# taken one after the other, before either listens.
given_ports = set()


def free_port():
    while True:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if port not in given_ports:
            given_ports.add(port)
            return port


def tcp_connections(pid, remote_port):
    """The local ports of the process's established TCP connections to remote_port."""
    inodes = set()
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return []
    ports = []
    for table in ("tcp", "tcp6"):
        try:
            with open("/proc/%d/net/%s" % (pid, table)) as file:
                next(file)
                for line in file:
                    fields = line.split()
                    # st 01: ESTABLISHED
                    if int(fields[2].rsplit(":", 1)[1], 16) == remote_port and fields[3] == "01" and fields[9] in inodes:
                        ports.append(int(fields[1].rsplit(":", 1)[1], 16))
        except (OSError, StopIteration, IndexError, ValueError):
            pass
    return sorted(ports)


def answers(port, path="/api/server/status"):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=1) as reply:
            return reply.status == 200
    except OSError:
        return False


def wait_until(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def window_height(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True, timeout=10).stdout
    found = re.search(r"Geometry: \d+x(\d+)", geometry)
    return int(found.group(1)) if found else 0


def show_log_view(pid):
    """Presses Alt+S in the program's main window, the accelerator of its "Show INDI
    WebManager Log", as a user would, and waits until the window grew by the log."""
    if not shutil.which("xdotool"):
        raise RuntimeError("xdotool is needed to show the log view (packaging/debian-build-packages.txt)")
    found = subprocess.run(
        ["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Telvane$"], capture_output=True, text=True, timeout=30
    )
    if not found.stdout.split():
        raise RuntimeError("the window of process %d was not found" % pid)
    window = found.stdout.split()[0]
    before = window_height(window)
    # A key pressed while the window is still starting can go unseen: pressed again
    # only when the last one has had seconds to show, as each press toggles the view.
    for _ in range(3):
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "alt+s"], check=True, timeout=30)
        if wait_until(lambda: window_height(window) > before, 5, 0.1):
            return
    focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, timeout=10).stdout.strip()
    raise RuntimeError("the log view of process %d did not show (windows %s, height %d then %d, focus %s)" % (pid, found.stdout.split(), before, window_height(window), focus))


# --- just enough of the X protocol to see a top-level window being mapped ----------


class XDisplay:
    MAP_NOTIFY = 19
    WM_NAME = 39

    def __init__(self, display):
        number = display.rsplit(":", 1)[1].split(".")[0]
        # The abstract socket first, as libxcb does: in a network namespace of our own
        # it is our Xvfb's for certain, while the file in the shared /tmp may be
        # another's that took the same display number.
        for address in ("\0/tmp/.X11-unix/X%s" % number, "/tmp/.X11-unix/X%s" % number):
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                self.sock.connect(address)
                break
            except OSError:
                self.sock.close()
        else:
            raise RuntimeError("no X server at %s" % display)
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise RuntimeError("the X server refused the connection")
        vendor_length = struct.unpack_from("<H", extra, 16)[0]
        formats = extra[21]
        self.root = struct.unpack_from("<I", extra, 32 + (vendor_length + 3) // 4 * 4 + 8 * formats)[0]
        self.pending = []
        # SubstructureNotify on the root window: a MapNotify for every top-level window.
        self.sock.sendall(struct.pack("<BxHIII", 2, 4, self.root, 0x800, 0x80000))

    def _read(self, size):
        data = b""
        while len(data) < size:
            part = self.sock.recv(size - len(data))
            if not part:
                raise RuntimeError("the X server closed the connection")
            data += part
        return data

    def _message(self, timeout):
        if self.pending:
            return self.pending.pop(0)
        self.sock.settimeout(max(timeout, 0.001))
        try:
            message = self._read(32)
        except socket.timeout:
            return None
        finally:
            self.sock.settimeout(None)
        if message[0] == 1:
            message += self._read(struct.unpack_from("<I", message, 4)[0] * 4)
        return message

    def drain(self):
        while self._message(0.001) is not None:
            pass

    def window_name(self, window):
        self.sock.sendall(struct.pack("<BBHIIIII", 20, 0, 6, window, self.WM_NAME, 0, 0, 256))
        while True:
            message = self._message(5)
            if message is None or message[0] == 0:
                return ""
            if message[0] == 1:
                length = struct.unpack_from("<I", message, 16)[0]
                return message[32 : 32 + length].decode("utf-8", "replace")
            self.pending.append(message)

    def wait_for_map(self, title, timeout):
        """The monotonic time at which a top-level window titled `title` was mapped."""
        deadline = time.monotonic() + timeout
        while True:
            message = self._message(deadline - time.monotonic())
            if message is None:
                return None
            if message[0] & 0x7F == self.MAP_NOTIFY and not message[12]:
                mapped = time.monotonic()
                window = struct.unpack_from("<I", message, 8)[0]
                # Qt may add the application's display name to the title.
                if self.window_name(window).startswith(title):
                    return mapped


# --- the programs ------------------------------------------------------------------


class Bench:
    def __init__(self, options):
        self.options = options
        self.telvane = options.telvane
        self.tools = options.tools
        self.work = tempfile.mkdtemp(prefix="telvane-bench-", dir=options.work)
        self.processes = []
        self.results = {}
        self.lines = []
        # The INDI server behind each stand-in whose server runs: (folder, port) by the
        # process whose environment asked for it.
        self.indi_of = {}
        self.bus_of = {}
        self.indi_absent = self.why_no_indi_server()

    @staticmethod
    def why_no_indi_server():
        """None when a real INDI server may run behind the stand-ins, else why not."""
        if os.environ.get("BENCH_OWN_NAMESPACES") != "1" or interfaces() != ["lo"]:
            return "the bench has no network namespace of its own, and indiserver listens on every interface"
        if not shutil.which("indiserver"):
            return "indiserver is not installed (Debian: indi-bin)"
        return None

    def say(self, text=""):
        print(text, flush=True)
        self.lines.append(text)

    def progress(self, text):
        print("bench: " + text, file=sys.stderr, flush=True)

    def start(self, argv, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
        # Each program leads a process group of its own, so that it ends with the
        # web manager it started.
        process = subprocess.Popen(argv, env=env, stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(process)
        if env and env.get("BENCH_INDI_FOLDER"):
            self.indi_of[process] = (env["BENCH_INDI_FOLDER"], int(env["BENCH_INDI_PORT"]))
        return process

    def end(self, process):
        indi = self.indi_of.pop(process, None)
        if indi:
            self.end_indi_server(indi[0])
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        if process in self.processes:
            self.processes.remove(process)

    @staticmethod
    def indi_server_pid(folder):
        try:
            with open(os.path.join(folder, "indiserver.pid")) as file:
                return int(file.read())
        except (OSError, ValueError):
            return None

    def end_indi_server(self, folder):
        # Before the stand-in ends: while it lives, the process id it wrote is still
        # its child's. The server leads a session that holds its drivers; one that
        # never got so far ends with the stand-in.
        pid = self.indi_server_pid(folder)
        if pid:
            try:
                os.killpg(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def indi_facts(self, process, indi, follows):
        """What the INDI server behind a stand-in saw of `process`, and what `process`
        (a Telvane, when follows) knows of its drivers: a line and the figures."""
        if self.indi_absent:
            return "none (no INDI server ran)", dict(connection="none", server=None)
        if not indi:
            return "none (no INDI server behind its web manager)", dict(connection="none", server=None)
        folder, port = indi
        pid = self.indi_server_pid(folder)
        log = ""
        try:
            with open(os.path.join(folder, "indiserver.log"), errors="replace") as file:
                log = file.read()
        except OSError:
            pass
        drivers = re.findall(r"Driver (\S+): pid=\d+", log)
        welcomed = [int(found) for found in re.findall(r"new arrival from 127\.0\.0\.1:(\d+) - welcome", log)]
        alive = False
        if pid:
            try:
                with open("/proc/%d/stat" % pid) as file:
                    alive = file.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
            except OSError:
                pass
        ports = tcp_connections(process.pid, port)
        server = "indiserver pid %s on :%d %s, drivers started: %s; clients it welcomed: %d" % (
            pid or "?",
            port,
            "running" if alive else "NOT RUNNING",
            ", ".join(drivers) or "none",
            len(welcomed),
        )
        facts = dict(connection="established" if ports else "none", local_ports=ports, server_port=port, server_pid=pid, server_running=alive, drivers_started=drivers, clients_welcomed=len(welcomed))
        if ports:
            text = "established (127.0.0.1:%s to :%d, %s by the server's output)" % (
                ",".join(map(str, ports)),
                port,
                "welcomed" if set(ports) & set(welcomed) else "NOT welcomed",
            )
        else:
            text = "none" if follows else "none (it does not talk INDI)"
        if follows and ports:
            followed = self.followed_drivers(process)
            facts["drivers_followed"] = followed
            text += "; drivers it follows (its D-Bus Status): %s" % (followed or "none")
        return text + "; " + server, facts

    def followed_drivers(self, process):
        """The drivers of Telvane's D-Bus Status: listed only while it follows the
        server over INDI."""
        bus = self.bus_of.get(process)
        if not bus or not shutil.which("dbus-send"):
            return "?"
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus)
        try:
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.telvane.telvane", "/Telvane", "org.telvane.Telvane1.Status"],
                capture_output=True,
                text=True,
                env=env,
                timeout=10,
            ).stdout
        except subprocess.TimeoutExpired:
            return "? (no answer to Status within 10 s)"
        section = reply.partition('string "drivers"')[2].partition('string "manager"')[0]
        drivers, current = [], {}
        for key, text, flag, number in re.findall(r'string "(\w+)"\s*variant\s+(?:string "([^"]*)"|boolean (\w+)|int32 (-?\d+))', section):
            if key in current:
                drivers.append(current)
                current = {}
            current[key] = text or flag or number
        if current:
            drivers.append(current)
        # Alike ones in one entry: (f) lists hundreds.
        groups = {}
        for driver in drivers:
            how = "%s%s, %s restarts" % (
                driver.get("state", "?"),
                {"true": ", connected", "false": ", not connected"}.get(driver.get("connected"), ""),
                driver.get("restarts", "?"),
            )
            groups.setdefault(how, []).append(driver.get("label", "?"))
        return "; ".join(
            ("%s %s" % (labels[0], how)) if len(labels) == 1 else ("%d drivers %s (%s … %s)" % (len(labels), how, labels[0], labels[-1]))
            for how, labels in groups.items()
        )

    def indi_connected(self, entry):
        indi = entry.get("indi")
        return bool(indi and tcp_connections(entry["process"].pid, indi[1]))

    def end_all(self):
        for process in list(self.processes):
            self.end(process)

    def home(self, name, port, launch, log_file):
        """A scratch home whose settings point Telvane at the stand-in on `port`."""
        home = os.path.join(self.work, name)
        os.makedirs(os.path.join(home, "venv", "bin"))
        os.makedirs(os.path.join(home, ".config"))
        os.makedirs(os.path.join(home, "logs"))
        os.makedirs(os.path.join(home, "runtime"), mode=0o700)
        os.symlink(STANDIN, os.path.join(home, "venv", "bin", "indi-web"))
        with open(os.path.join(home, ".config", "Telvanerc"), "w") as file:
            file.write(
                "[PythonAndGSCOptions]\nINDIWebVENVPath=%s/venv\nINDIWebVENVPathDefault=false\n"
                "SystemPython=%s\nSystemPythonDefault=false\n\n"
                "[NetworkConfiguration]\nManagerHostNameOrIP=127.0.0.1\n\n"
                "[ManagerConfiguration]\nAutoLaunchManager=%s\nManagerPortNumber=%d\nManagerPortNumberDefault=false\n"
                "EnableWebManagerLogFile=%s\nLogFilePath=%s/logs/webmanagerlog.txt\nLogFilePathDefault=false\n"
                % (home, shutil.which("python3"), str(launch).lower(), port, str(log_file).lower(), home)
            )
        return home

    def session_bus(self):
        """A session bus of its own: Telvane may run as one instance a bus."""
        if not shutil.which("dbus-daemon"):
            return None, os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        daemon = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        return daemon, daemon.stdout.readline().decode().strip()

    def environment(self, home, bus=None, **extra):
        env = dict(os.environ)
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        env.update(
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
        )
        env.update({key: str(value) for key, value in extra.items()})
        # A stand-in that says its server runs gets a real one (so does a Telvane that
        # starts such a stand-in). Where none may run, its profile's port is still a
        # free one: no INDI server of the machine's is followed.
        if "BENCH_SERVER_RUNNING" in extra and "BENCH_INDI_PORT" not in extra:
            env["BENCH_INDI_PORT"] = str(free_port())
            if not self.indi_absent:
                env["BENCH_INDI_FOLDER"] = home
        return env

    def telvane_process(self, home, stderr=subprocess.DEVNULL, bus=None, **extra):
        if bus is None:
            bus = self.session_bus()[1]
        process = self.start([self.telvane], self.environment(home, bus, **extra), stderr=stderr)
        self.bus_of[process] = bus
        return process

    def standin(self, port, home, arguments=(), **extra):
        return self.start([sys.executable, STANDIN, "--port", str(port)] + list(arguments), self.environment(home, **extra))

    @staticmethod
    def log_file(home):
        folder = os.path.join(home, "logs")
        names = sorted(os.listdir(folder))
        return os.path.join(folder, names[-1]) if names else None

    @staticmethod
    def count_lines(path):
        if not path:
            return 0
        with open(path, "rb") as file:
            return sum(1 for _ in file)

    @staticmethod
    def request_times(path, prefix="/api/server/status"):
        times = []
        if os.path.exists(path):
            with open(path) as file:
                for line in file:
                    stamp, _, request = line.rstrip("\n").partition(" ")
                    if request.startswith(prefix):
                        times.append(float(stamp))
        return times

    # --- (a) and (d): the ones that keep polling ------------------------------------

    def start_pollers(self):
        self.progress("starting Telvane (real use, polling only) and the minimal poller")
        polling = {}
        port = free_port()
        home = self.home("real-use", port, launch=True, log_file=True)
        requests = os.path.join(home, "requests.txt")
        process = self.telvane_process(home, BENCH_SERVER_RUNNING=PROFILE, BENCH_REQUEST_LOG=requests)
        polling["real use"] = dict(process=process, requests=requests, started=time.monotonic(), home=home, indi=self.indi_of.get(process), follows=True)

        port = free_port()
        home = self.home("polling-only", port, launch=False, log_file=False)
        requests = os.path.join(home, "requests.txt")
        process = self.telvane_process(home)
        polling["polling only"] = dict(process=process, requests=requests, started=time.monotonic(), follows=True)
        # The web manager comes after Telvane's start-up check, which would otherwise
        # ask whether to stop the one it finds.
        time.sleep(3)
        standin = self.standin(port, home, BENCH_SERVER_RUNNING=PROFILE, BENCH_REQUEST_LOG=requests)
        polling["polling only"]["indi"] = self.indi_of.get(standin)

        port = free_port()
        home = os.path.join(self.work, "poller")
        os.makedirs(home)
        requests = os.path.join(home, "requests.txt")
        standin = self.standin(port, home, BENCH_SERVER_RUNNING=PROFILE, BENCH_REQUEST_LOG=requests)
        wait_until(lambda: answers(port), 10)
        process = self.start([os.path.join(self.tools, "bench-poller"), "http://127.0.0.1:%d" % port], self.environment(home))
        # Its web manager's INDI server runs as the others' do; the poller never asks it.
        polling["minimal poller"] = dict(process=process, requests=requests, started=time.monotonic(), indi=self.indi_of.get(standin), follows=False)

        for name, entry in polling.items():
            if not wait_until(lambda: len(self.request_times(entry["requests"])) >= 2, 30):
                raise RuntimeError("%s does not poll its web manager" % name)
        self.polling = polling
        # The floor of (d): polls nothing, so it is no part of (a).
        home = os.path.join(self.work, "bare")
        os.makedirs(home)
        self.bare = dict(process=self.start([os.path.join(self.tools, "bench-window-all")], self.environment(home)), started=time.monotonic())
        self.samples = {name: [] for name in list(polling) + ["bare window"]}
        self.sampling = threading.Event()
        threading.Thread(target=self.sample_memory, daemon=True).start()

    def memory_entries(self):
        return list(self.polling.items()) + [("bare window", self.bare)]

    def sample_memory(self):
        while not self.sampling.is_set():
            now = time.monotonic()
            for name, entry in self.memory_entries():
                try:
                    pid = entry["process"].pid
                    self.samples[name].append((now - entry["started"], memory_kib(pid, "VmRSS"), private_kib(pid)))
                except OSError:
                    pass
            self.sampling.wait(5)

    def idle_cpu(self):
        windows, length = self.options.windows, self.options.window_seconds
        self.progress("(a) idle CPU: %d windows of %d s" % (windows, length))
        time.sleep(self.options.warm_up)
        names = list(self.polling)
        per_window = {name: [] for name in names}
        gets = {name: 0 for name in names}
        total = {name: 0.0 for name in names}
        run_ns = {name: 0 for name in names}
        elapsed = 0.0
        log_lines_before = self.count_lines(self.log_file(self.polling["real use"]["home"]))
        connected_before = {name: self.indi_connected(entry) for name, entry in self.polling.items()}
        for _ in range(windows):
            start_wall = time.time()
            start = time.monotonic()
            before = {name: cpu_seconds(self.polling[name]["process"].pid) for name in names}
            threads_before = {name: thread_run_ns(self.polling[name]["process"].pid) for name in names}
            time.sleep(length)
            threads_after = {name: thread_run_ns(self.polling[name]["process"].pid) for name in names}
            after = {name: cpu_seconds(self.polling[name]["process"].pid) for name in names}
            seconds = time.monotonic() - start
            end_wall = time.time()
            elapsed += seconds
            for name in names:
                used = after[name] - before[name]
                total[name] += used
                per_window[name].append(100.0 * used / seconds)
                run_ns[name] += sum(ns - threads_before[name].get(tid, 0) for tid, ns in threads_after[name].items())
                gets[name] += sum(1 for stamp in self.request_times(self.polling[name]["requests"], "/api/") if start_wall <= stamp < end_wall)

        log_lines = self.count_lines(self.log_file(self.polling["real use"]["home"])) - log_lines_before
        connected_after = {name: self.indi_connected(entry) for name, entry in self.polling.items()}
        self.say("(a) Idle CPU while polling a web manager whose INDI server runs (%% of one core, %d windows of %d s)" % (windows, length))
        self.say("    %-16s %s %8s %8s %7s" % ("", " ".join("%7s" % ("w%d" % (i + 1)) for i in range(windows)), "median", "overall", "GETs/s"))
        result = {}
        for name in names:
            overall = 100.0 * total[name] / elapsed
            median = statistics.median(per_window[name])
            result[name] = dict(
                windows=per_window[name], median=median, overall=overall, gets_per_second=gets[name] / elapsed, scheduler=100.0 * run_ns[name] / 1e9 / elapsed
            )
            self.say(
                "    %-16s %s %7.2f%% %7.2f%% %7.1f"
                % (name, " ".join("%6.2f%%" % value for value in per_window[name]), median, overall, gets[name] / elapsed)
            )
        floor = result["minimal poller"]
        for name in ("real use", "polling only"):
            result[name]["ratio_median"] = result[name]["median"] / floor["median"] if floor["median"] else float("inf")
            result[name]["ratio_overall"] = result[name]["overall"] / floor["overall"] if floor["overall"] else float("inf")
            self.say(
                "    %s against the minimal poller: %.2fx (medians), %.2fx (overall)"
                % (name, result[name]["ratio_median"], result[name]["ratio_overall"])
            )
        self.say("    real use wrote %.1f lines a second into its log file" % (log_lines / elapsed))
        self.say("    (utime+stime from /proc/PID/stat, %d ticks a second; web managers not counted)" % CLOCK_TICKS)
        self.say(
            "    the scheduler's own count (ns, threads alive at the end of each window): %s"
            % ", ".join("%s %.3f%%" % (name, result[name]["scheduler"]) for name in names)
        )
        for name in ("real use", "polling only"):
            result[name]["ratio_scheduler"] = result[name]["scheduler"] / floor["scheduler"] if floor["scheduler"] else float("inf")
        self.say(
            "    against the minimal poller by that count: real use %.2fx, polling only %.2fx"
            % (result["real use"]["ratio_scheduler"], result["polling only"]["ratio_scheduler"])
        )
        # After the windows: the D-Bus question is no part of them.
        for name in names:
            text, facts = self.indi_facts(self.polling[name]["process"], self.polling[name].get("indi"), self.polling[name]["follows"])
            when = {(True, True): "before and after the windows", (True, False): "before the windows only", (False, True): "after the windows only"}
            if (connected_before[name], connected_after[name]) in when:
                text = text.replace("established", "established " + when[(connected_before[name], connected_after[name])], 1)
            facts.update(before_windows=connected_before[name], after_windows=connected_after[name])
            result[name]["indi"] = facts
            self.say("    %-16s INDI connection: %s" % (name, text))
        self.say()
        self.results["idle_cpu"] = result

    def memory(self):
        end = self.options.memory_minutes * 60
        remaining = max(end - (time.monotonic() - entry["started"]) for entry in self.polling.values())
        if remaining > 0:
            self.progress("(d) memory: waiting %d s for the %g-minute sample" % (remaining, self.options.memory_minutes))
            time.sleep(remaining)
        now = time.monotonic()
        for name, entry in self.memory_entries():
            pid = entry["process"].pid
            self.samples[name].append((now - entry["started"], memory_kib(pid, "VmRSS"), private_kib(pid)))
        self.sampling.set()

        def slope(samples, column):
            later = [(sample[0], sample[column]) for sample in samples if sample[0] >= 60]
            if len(later) < 2:
                return 0.0
            mean_t = statistics.fmean(t for t, _ in later)
            mean_m = statistics.fmean(m for _, m in later)
            spread = sum((t - mean_t) ** 2 for t, _ in later)
            return 60 * sum((t - mean_t) * (m - mean_m) for t, m in later) / spread if spread else 0.0

        result = {}
        for column, (title, key) in enumerate([("Resident memory (VmRSS", "rss"), ("Private memory (USS: Private_Clean + Private_Dirty of smaps_rollup", "uss")], 1):
            self.say("(d) %s, KiB) while polling; the bare window polls nothing" % title)
            self.say("    %-16s %10s %10s %12s %14s" % ("", "at 1 min", "at %g min" % self.options.memory_minutes, "growth", "slope after 1 min"))
            for name, samples in self.samples.items():
                first = min(samples, key=lambda sample: abs(sample[0] - 60))
                last = samples[-1]
                entry = result.setdefault(name, dict(end_minutes=last[0] / 60))
                entry.update({key + "_at_1_min": first[column], key + "_at_end": last[column], key + "_slope_kib_per_minute": slope(samples, column)})
                self.say("    %-16s %10d %10d %+11d %+10.1f/min" % (name, first[column], last[column], last[column] - first[column], slope(samples, column)))
        bare = result["bare window"]
        for name in ("real use", "polling only"):
            result[name]["uss_ratio_at_1_min"] = result[name]["uss_at_1_min"] / bare["uss_at_1_min"]
            result[name]["uss_ratio_at_end"] = result[name]["uss_at_end"] / bare["uss_at_end"]
            self.say(
                "    %s against the bare window, USS: %.2fx at 1 min, %.2fx at %g min"
                % (name, result[name]["uss_ratio_at_1_min"], result[name]["uss_ratio_at_end"], self.options.memory_minutes)
            )
        self.say("    where the private memory is at the end (KiB):")
        for name, entry in self.memory_entries():
            kinds = private_kib_by_kind(entry["process"].pid)
            result[name]["uss_by_kind"] = kinds
            result[name]["uss_without_x_image"] = without_x_image(kinds)
            self.say("    %-16s %s" % (name, ", ".join("%s %d" % (kind, size) for kind, size in kinds.items())))
        for name in ("real use", "polling only"):
            result[name]["uss_ratio_without_x_image"] = result[name]["uss_without_x_image"] / bare["uss_without_x_image"]
            self.say(
                "    %s against the bare window, USS without the image shared with X (all of these at the end): %.2fx"
                % (name, result[name]["uss_ratio_without_x_image"])
            )
        for name, entry in self.polling.items():
            text, facts = self.indi_facts(entry["process"], entry.get("indi"), entry["follows"])
            result[name]["indi"] = facts
            self.say("    %-16s INDI connection at the end: %s" % (name, text))
        self.say("    (sampled every 5 s; slope: least squares over the samples from minute 1 on; bare window: bench-window-all)")
        result["with the window alone"] = self.memory_beside_window_alone()
        self.say()
        self.results["memory"] = result

    def memory_beside_window_alone(self):
        """Telvane's window with nothing behind it (bench-window-form), started only once
        the figures above are taken: a page that it maps too is no longer private to a
        Telvane, so it would lower theirs if it ran all along."""
        home = os.path.join(self.work, "window-alone")
        os.makedirs(home)
        process = self.start([os.path.join(self.tools, "bench-window-form")], self.environment(home))
        self.progress("(d) memory: Telvane's window alone joins for 60 s")
        time.sleep(60)
        entries = self.memory_entries() + [("window alone", dict(process=process))]
        # A floor that failed costs this phase only, not the report of the whole run.
        try:
            if process.poll() is not None:
                raise RuntimeError("it ended with %s" % process.returncode)
            private = {name: private_kib(entry["process"].pid) for name, entry in entries}
            kinds = {name: private_kib_by_kind(entry["process"].pid) for name, entry in entries}
        except (OSError, RuntimeError) as error:
            self.say("    Telvane's window alone could not be measured beside them: %s" % error)
            return dict(error=str(error))
        finally:
            self.end(process)
        self.say("    Then Telvane's window alone (its form, with nothing behind it) ran beside them for 60 s; USS after that (KiB):")
        for name, size in private.items():
            self.say("    %-16s %6d  %s" % (name, size, ", ".join("%s %d" % (kind, value) for kind, value in kinds[name].items())))
        result = dict(uss=private, uss_by_kind=kinds)
        without = {name: without_x_image(kind) for name, kind in kinds.items()}
        result["uss_without_x_image"] = without
        result["window_alone_ratio_bare"] = private["window alone"] / private["bare window"]
        result["window_alone_ratio_bare_without_x_image"] = without["window alone"] / without["bare window"]
        self.say(
            "    the window alone against the bare window, both measured then: %.2fx; without the image shared with X: %.2fx"
            % (result["window_alone_ratio_bare"], result["window_alone_ratio_bare_without_x_image"])
        )
        for name in ("real use", "polling only"):
            result[name + " ratio_bare"] = private[name] / private["bare window"]
            result[name + " ratio_window_alone"] = private[name] / private["window alone"]
            result[name + " ratio_window_alone_without_x_image"] = without[name] / without["window alone"]
            self.say(
                "    %s against the bare window: %.2fx; against the window alone: %.2fx, without the image shared with X: %.2fx"
                % (name, result[name + " ratio_bare"], result[name + " ratio_window_alone"], result[name + " ratio_window_alone_without_x_image"])
            )
        return result

    # --- (f) and (g): side by side, CPU against what each did -----------------------

    def cpu_windows(self, processes, counts, warm_up):
        """CPU seconds of each process (the scheduler's count, which is finer than
        utime + stime) and what counts(name, start, end) finds it did, for each of the
        windows, all measured in the same windows."""
        time.sleep(warm_up)
        windows = {name: [] for name in processes}

        def run_seconds(process):
            return sum(thread_run_ns(process.pid).values()) / 1e9

        for _ in range(self.options.windows):
            start_wall = time.time()
            before = {name: thread_run_ns(process.pid) for name, process in processes.items()}
            time.sleep(self.options.window_seconds / 2)
            after = {name: thread_run_ns(process.pid) for name, process in processes.items()}
            end_wall = time.time()
            for name in processes:
                used = sum(ns - before[name].get(tid, 0) for tid, ns in after[name].items()) / 1e9
                windows[name].append((used, counts(name, start_wall, end_wall)))
        return windows

    def programs(self):
        """Telvane, and the one beside it when there is one."""
        return [("", self.telvane)] + ([("beside: ", self.options.beside)] if self.options.beside else [])

    def size_scale(self):
        sizes = [
            (prefix + name, program, profiles, drivers)
            for prefix, program in self.programs()
            for name, profiles, drivers in [("10 profiles, 10 drivers", 10, 10), ("1000 profiles, 500 drivers", 1000, 500)]
        ]
        self.progress("(f) size scale: Telvane polling answers of two sizes, unchanged")
        processes, requests, servers = {}, {}, {}
        for number, (name, program, profiles, drivers) in enumerate(sizes):
            port = free_port()
            home = self.home("size-%d" % number, port, launch=False, log_file=False)
            requests[name] = os.path.join(home, "requests.txt")
            bus = self.session_bus()[1]
            processes[name] = self.start([program], self.environment(home, bus))
            self.bus_of[processes[name]] = bus
        time.sleep(3)  # after the start-up checks, as in (a)
        for number, (name, program, profiles, drivers) in enumerate(sizes):
            home = os.path.join(self.work, "size-%d" % number)
            port = int(re.search(r"ManagerPortNumber=(\d+)", open(os.path.join(home, ".config", "Telvanerc")).read()).group(1))
            standin = self.standin(port, home, ["--profiles", str(profiles), "--drivers", str(drivers)], BENCH_SERVER_RUNNING=PROFILE, BENCH_REQUEST_LOG=requests[name])
            servers[name] = self.indi_of.get(standin)
        for name, _, _, _ in sizes:
            if not wait_until(lambda: len(self.request_times(requests[name])) >= 2, 30):
                raise RuntimeError("Telvane does not poll the stand-in with %s" % name)

        def ticks(name, start, end):
            return sum(1 for stamp in self.request_times(requests[name]) if start <= stamp < end)

        windows = self.cpu_windows(processes, ticks, self.options.warm_up)
        indi = {name: self.indi_facts(processes[name], servers[name], follows=True) for name, _, _, _ in sizes}
        for process in processes.values():
            self.end(process)
        self.say("(f) CPU per poll tick, answers unchanged, the INDI server running (%d windows of %d s)" % (self.options.windows, self.options.window_seconds / 2))
        result = {}
        for name, _, _, _ in sizes:
            per_tick = [1000 * cpu / count for cpu, count in windows[name] if count]
            result[name] = dict(ms_per_tick=per_tick, median=statistics.median(per_tick))
            self.say("    %-36s %s ms a tick; median %.3f ms" % (name, ", ".join("%.3f" % value for value in per_tick), statistics.median(per_tick)))
        for prefix, _ in self.programs():
            small = result[prefix + "10 profiles, 10 drivers"]["ms_per_tick"]
            big = result[prefix + "1000 profiles, 500 drivers"]["ms_per_tick"]
            ratios = [b / a for a, b in zip(small, big) if a]
            result[prefix + "ratio"] = statistics.median(ratios)
            self.say(
                "    %sbig against small: %.2fx (median of the ratios within each window: %s)"
                % (prefix, result[prefix + "ratio"], ", ".join("%.2f" % r for r in ratios))
            )
        for name, _, _, _ in sizes:
            result[name]["indi"] = indi[name][1]
            self.say("    %s, INDI connection: %s" % (name, indi[name][0]))
        if not self.indi_absent:
            self.say("    (of the listed drivers only the installed ones run: the stand-in's others are names without a program, which Telvane sees stopped)")
        if self.options.beside:
            self.say("    (beside: %s)" % self.options.beside)
        self.say("    (the scheduler's count of each Telvane's threads; a tick: a status GET in the stand-in's request log)")
        self.say()
        self.results["size_scale"] = result

    def shown_log(self):
        rate, prefill = 10, 20000
        self.progress("(g) shown log view: %d paragraphs, then %d lines a second against none; the same with the view hidden" % (prefill, rate))
        # The same with the view hidden tells what the lines cost besides showing them.
        kinds = [("", True), ("log view hidden, ", False)]
        variants = [
            (prefix + kind + name, program, lines, shown)
            for prefix, program in self.programs()
            for kind, shown in kinds
            for name, lines in [("%d lines a second" % rate, rate), ("no lines", 0)]
        ]
        processes, trickles = {}, {}
        for number, (name, program, lines, _) in enumerate(variants):
            port = free_port()
            home = self.home("shown-log-%d" % number, port, launch=True, log_file=True)
            trickles[name] = os.path.join(home, "trickle.txt")
            env = self.environment(
                home, self.session_bus()[1], BENCH_SERVER_RUNNING=PROFILE, BENCH_PREFILL=prefill, BENCH_TRICKLE=lines, BENCH_TRICKLE_LOG=trickles[name]
            )
            processes[name] = self.start([program], env)
            self.bus_of[processes[name]] = env.get("DBUS_SESSION_BUS_ADDRESS")
        for name, _, _, shown in variants:
            if shown:
                show_log_view(processes[name].pid)

        def lines_written(name, start, end):
            if not os.path.exists(trickles[name]):
                return 0
            with open(trickles[name]) as file:
                return sum(1 for line in file if start <= float(line) < end)

        windows = self.cpu_windows(processes, lines_written, self.options.warm_up + 10)
        indi = {name: self.indi_facts(processes[name], self.indi_of.get(processes[name]), follows=True) for name, _, _, _ in variants}
        for process in processes.values():
            self.end(process)
        self.say("(g) CPU per line, log view shown with %d paragraphs, %d lines a second (%d windows of %d s)" % (prefill, rate, self.options.windows, self.options.window_seconds / 2))
        for name, _, _, _ in variants:
            self.say("    %-47s CPU %s s a window" % (name, ", ".join("%.3f" % cpu for cpu, _ in windows[name])))
        result = {}
        for prefix, _ in self.programs():
            for kind, _ in kinds:
                busy, idle = windows[prefix + kind + "%d lines a second" % rate], windows[prefix + kind + "no lines"]
                per_line = [1000 * (b - i) / count for (b, count), (i, _) in zip(busy, idle) if count]
                result[prefix + kind + "ms_per_line"] = per_line
                result[prefix + kind + "median"] = statistics.median(per_line)
                self.say(
                    "    %s%sper line, the difference of the two: %s ms; median %.3f ms"
                    % (prefix, kind, ", ".join("%.3f" % value for value in per_line), statistics.median(per_line))
                )
        for name, _, _, _ in variants:
            result[name + " indi"] = indi[name][1]
            self.say("    %s, INDI connection: %s" % (name, indi[name][0]))
        if self.options.beside:
            self.say("    (beside: %s)" % self.options.beside)
        self.say("    (each with its own web manager, its access lines and a log file, its log view shown by Alt+S unless hidden; the scheduler's count of its threads)")
        self.say()
        self.results["shown_log"] = result

    # --- (b) the burst --------------------------------------------------------------

    def burst_once(self, run):
        count = self.options.burst_lines
        lines = burst_module()
        last = lines.burst_line(count - 1).rstrip(b"\n")
        self.progress("(b) burst %d of %d, %d lines: into a file through a pipe" % (run + 1, self.options.burst_runs, count))

        def ends_with_last_line(path):
            # Cut lines only gain line ends, so the tail without them must end in the
            # whole last line.
            try:
                with open(path, "rb") as file:
                    file.seek(0, os.SEEK_END)
                    size = file.tell()
                    file.seek(max(0, size - 4096))
                    return file.read().replace(b"\n", b"").endswith(last)
            except OSError:
                return False

        def until_last_line(path, start_file, timeout):
            if not wait_until(lambda: os.path.exists(start_file) and os.path.getsize(start_file) > 0, 30, 0.01):
                raise RuntimeError("the stand-in never began its burst")
            with open(start_file) as file:
                started = float(file.read())
            if wait_until(lambda: path is not None and ends_with_last_line(path), timeout, 0.01):
                return started, time.time() - started
            return started, None

        # The floor: the same stand-in piped into a file.
        floor_home = os.path.join(self.work, "burst-pipe-%d" % run)
        os.makedirs(floor_home)
        floor_file = os.path.join(floor_home, "out.txt")
        start_file = os.path.join(floor_home, "start.txt")
        env = self.environment(floor_home, BENCH_BURST=count, BENCH_BURST_AFTER=1, BENCH_BURST_START=start_file)
        pipe = self.start(["/bin/sh", "-c", 'exec "$0" --port "$1" 2>&1 | cat >"$2"', STANDIN, str(free_port()), floor_file], env)
        _, floor_seconds = until_last_line(floor_file, start_file, 120)
        self.end(pipe)
        # Its 100 MB must not be written back to disk during Telvane's burst.
        shutil.rmtree(floor_home, ignore_errors=True)

        # The other floor: the minimal Qt reader, whose CPU time is what Telvane's is
        # measured against.
        self.progress("(b) burst %d of %d, %d lines: through the minimal reader" % (run + 1, self.options.burst_runs, count))
        reader_home = os.path.join(self.work, "burst-reader-%d" % run)
        os.makedirs(reader_home)
        reader_file = os.path.join(reader_home, "out.txt")
        start_file = os.path.join(reader_home, "start.txt")
        env = self.environment(reader_home, BENCH_BURST=count, BENCH_BURST_AFTER=1, BENCH_BURST_START=start_file)
        reader = self.start([os.path.join(self.tools, "bench-reader"), reader_file, sys.executable, STANDIN, "--port", str(free_port())], env)
        if not wait_until(lambda: os.path.exists(start_file), 30, 0.01):
            raise RuntimeError("the minimal reader did not start its web manager")
        reader_cpu_before = cpu_seconds(reader.pid)
        _, reader_seconds = until_last_line(reader_file, start_file, 120)
        reader_cpu = cpu_seconds(reader.pid) - reader_cpu_before
        self.end(reader)
        shutil.rmtree(reader_home, ignore_errors=True)

        self.progress("(b) burst %d of %d, %d lines: through Telvane into its log file" % (run + 1, self.options.burst_runs, count))
        port = free_port()
        home = self.home("burst-%d" % run, port, launch=True, log_file=True)
        start_file = os.path.join(home, "start.txt")
        requests = os.path.join(home, "requests.txt")
        telvane = self.telvane_process(
            home,
            BENCH_SERVER_RUNNING=PROFILE,
            BENCH_BURST=count,
            BENCH_BURST_AFTER=4,
            BENCH_BURST_START=start_file,
            BENCH_REQUEST_LOG=requests,
        )
        if not wait_until(lambda: os.path.exists(start_file), 30, 0.01):
            raise RuntimeError("Telvane did not start its web manager")
        rss_before = memory_kib(telvane.pid, "VmRSS")
        log = None
        for _ in range(100):
            log = self.log_file(home)
            if log:
                break
            time.sleep(0.05)
        cpu_before = cpu_seconds(telvane.pid)
        started, seconds = until_last_line(log, start_file, self.options.burst_timeout)
        finished = time.time()
        # Telvane's own CPU time from before the burst until its last line is in the
        # file: what it spends, against how long the burst takes.
        cpu_burst = cpu_seconds(telvane.pid) - cpu_before
        time.sleep(2)  # a poll or two after the burst, for the gap
        rss_peak = memory_kib(telvane.pid, "VmHWM")
        rss_after = memory_kib(telvane.pid, "VmRSS")
        indi_text, indi = self.indi_facts(telvane, self.indi_of.get(telvane), follows=True)
        self.end(telvane)

        # Every line of the file is Telvane's own entry, a line the stand-in wrote
        # before its burst, a burst line as written, or what the log made of one.
        intact, broken, out_of_order, previous = 0, 0, 0, -1
        burst_pattern = re.compile(rb"^(\d{7})-burst")
        entry_pattern = re.compile(rb"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d:")
        with open(log, "rb") as file:
            for line in file:
                match = burst_pattern.match(line)
                if match and line == lines.burst_line(int(match.group(1))):
                    index = int(match.group(1))
                    intact += 1
                    if index <= previous:
                        out_of_order += 1
                    previous = index
                elif line.strip() and not entry_pattern.match(line) and not line.startswith(b"fake web manager"):
                    broken += 1
        polls = self.request_times(requests)
        end_window = (finished if seconds is not None else time.time()) + 1
        during = [stamp for stamp in polls if started - 1.5 <= stamp <= end_window]
        gaps = [b - a for a, b in zip(during, during[1:])]
        longest_gap = max(gaps) if gaps else None
        # Not kept for the next run.
        os.remove(log)

        return dict(
            telvane_seconds=seconds,
            pipe_seconds=floor_seconds,
            ratio=(seconds / floor_seconds) if seconds and floor_seconds else None,
            intact=intact,
            out_of_order=out_of_order,
            cut_or_changed=broken,
            rss_before_kib=rss_before,
            rss_peak_kib=rss_peak,
            rss_after_kib=rss_after,
            longest_poll_gap_seconds=longest_gap,
            polls=len(during),
            telvane_cpu_seconds=cpu_burst,
            reader_seconds=reader_seconds,
            reader_cpu_seconds=reader_cpu,
            cpu_ratio_reader=(cpu_burst / reader_cpu) if reader_cpu else None,
            indi=indi,
            indi_text=indi_text,
        )

    def burst(self):
        count = self.options.burst_lines
        runs = [self.burst_once(run) for run in range(self.options.burst_runs)]

        # A burst that did not end within the time-out counts as the slowest.
        def median(key):
            values = [run[key] if run[key] is not None else float("inf") for run in runs]
            return statistics.median(values)

        def shown(value, form):
            return form % value if value != float("inf") else "not within %d s" % self.options.burst_timeout

        def listed(key, form):
            return ", ".join(form % run[key] if run[key] is not None else "-" for run in runs)

        self.say("(b) Burst of %d lines of 100 bytes from the web manager (%d runs, each against its own floor)" % (count, len(runs)))
        seconds, floor_seconds, ratio = median("telvane_seconds"), median("pipe_seconds"), median("ratio")
        finished = sum(1 for run in runs if run["telvane_seconds"] is not None)
        self.say(
            "    Telvane, until the last line is in its log file: %s median (%s; %d of %d finished)"
            % (shown(seconds, "%.2f s"), listed("telvane_seconds", "%.2f"), finished, len(runs))
        )
        self.say("    the same stand-in piped into a file (floor):       %s median (%s)" % (shown(floor_seconds, "%.2f s"), listed("pipe_seconds", "%.2f")))
        self.say("    ratio: %s median of the runs (%s)" % (shown(ratio, "%.2fx"), listed("ratio", "%.2f")))
        self.say(
            "    lines intact: %s of %d; out of order: %s; lines cut or changed: %s"
            % (listed("intact", "%d"), count, listed("out_of_order", "%d"), listed("cut_or_changed", "%d"))
        )
        self.say("    Telvane's CPU time (utime+stime, all threads) until then: %.2f s median (%s)" % (median("telvane_cpu_seconds"), listed("telvane_cpu_seconds", "%.2f")))
        self.say(
            "    the minimal Qt reader (floor): %.2f s CPU median (%s), done in %s"
            % (median("reader_cpu_seconds"), listed("reader_cpu_seconds", "%.2f"), listed("reader_seconds", "%.2f s"))
        )
        self.say("    Telvane's CPU time against the reader's: %.2fx median (%s)" % (median("cpu_ratio_reader"), listed("cpu_ratio_reader", "%.2f")))
        self.say(
            "    Telvane's memory: %d KiB before the burst, peak (VmHWM) %d KiB, %d KiB after (medians)"
            % (median("rss_before_kib"), median("rss_peak_kib"), median("rss_after_kib"))
        )
        gaps = [run["longest_poll_gap_seconds"] for run in runs if run["longest_poll_gap_seconds"] is not None]
        if not gaps:
            self.say("    longest gap between two status polls: no polls during the bursts")
        else:
            self.say("    longest gap between two status polls during the bursts: %.2f s (%s)" % (max(gaps), listed("longest_poll_gap_seconds", "%.2f")))
        for number, run in enumerate(runs, 1):
            self.say("    burst %d, INDI connection after it: %s" % (number, run.pop("indi_text")))
        self.say()
        def known(value):
            return None if value == float("inf") else value

        self.results["burst"] = dict(lines=count, telvane_seconds=known(seconds), pipe_seconds=known(floor_seconds), ratio=known(ratio), runs=runs)

    # --- (e) the tray's D-Bus traffic -------------------------------------------------

    def tray(self):
        watcher = os.path.join(self.tools, "bench-traywatcher")
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or not shutil.which("dbus-monitor") or not os.path.exists(watcher):
            self.say("(e) Tray D-Bus messages: not measured (no session bus, dbus-monitor or bench-traywatcher)")
            self.say()
            return
        length = self.options.tray_seconds
        self.progress("(e) the tray's D-Bus messages over %d s" % length)
        home = os.path.join(self.work, "tray")
        os.makedirs(home)
        record = os.path.join(home, "registered.txt")
        _, bus = self.session_bus()
        self.start([watcher, record], self.environment(home, bus))
        owned = lambda: b"true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.StatusNotifierWatcher"],
            capture_output=True,
            env=self.environment(home, bus),
        ).stdout
        if not wait_until(owned, 10):
            raise RuntimeError("bench-traywatcher did not take its name")
        port = free_port()
        home = self.home("tray-telvane", port, launch=False, log_file=False)
        telvane = self.telvane_process(home, bus=bus)
        time.sleep(3)
        standin = self.standin(port, home, BENCH_SERVER_RUNNING=PROFILE)
        if not wait_until(lambda: os.path.exists(record) and os.path.getsize(record) > 0, 10):
            self.say("(e) Tray D-Bus messages: Telvane's tray icon never registered with the tray host")
            self.say()
            self.end(telvane)
            return
        with open(record) as file:
            sender = file.readline().strip()
        time.sleep(5)
        monitor_path = os.path.join(home, "monitor.txt")
        with open(monitor_path, "w") as out:
            monitor = self.start(["dbus-monitor", "--session", "--profile"], self.environment(home, bus), stdout=out)
            time.sleep(length)
            self.end(monitor)
        # After the count: asking Telvane over D-Bus is no message of its own, but its
        # answer is.
        indi_text, indi = self.indi_facts(telvane, self.indi_of.get(standin), follows=True)
        self.end(telvane)
        kinds = {}
        with open(monitor_path) as file:
            for line in file:
                fields = line.rstrip("\n").split("\t")
                if len(fields) >= 4 and fields[3] == sender:
                    key = "%s %s" % (fields[0], fields[-1])
                    kinds[key] = kinds.get(key, 0) + 1
        total = sum(kinds.values())
        self.say("(e) Tray D-Bus messages from Telvane while nothing changes (polling a web manager whose server runs, %d s)" % length)
        self.say("    %.2f a second (floor: 0)%s" % (total / length, ": " + ", ".join("%s %d" % item for item in sorted(kinds.items())) if kinds else ""))
        self.say("    INDI connection: %s" % indi_text)
        self.say("    (dbus-monitor --profile on the private session bus; bench-traywatcher stands in for the tray host)")
        self.say()
        self.results["tray"] = dict(messages_per_second=total / length, kinds=kinds, indi=indi)

    # --- (c) start-up ---------------------------------------------------------------

    def startup(self):
        runs = self.options.startup_runs
        self.progress("(c) start-up: %d runs of each program after one to warm up" % runs)
        display = XDisplay(os.environ["DISPLAY"])
        window = os.path.join(self.tools, "bench-window")
        variants = [
            ("Telvane", "Telvane", dict(launch=True)),
            ("Telvane, no web manager", "Telvane", dict(launch=False)),
            ("bare KF6 window", "Bench window", dict(argv=[window])),
            ("bare KF6 + Qt Network", "Bench window", dict(argv=[window + "-network"])),
            ("bare, Telvane's libraries", "Bench window", dict(argv=[window + "-all"])),
            ("Telvane's window alone", "Bench window", dict(argv=[window + "-form"])),
            ("bare, its libraries + menu bar", "Bench window", dict(argv=[window + "-all", "--menu"])),
            ("bare KF6 + menu bar", "Bench window", dict(argv=[window, "--menu"])),
            ("bare KF6 + tray icon", "Bench window", dict(argv=[window, "--tray"])),
        ]
        if self.options.beside:
            # Another build of Telvane (an older commit, say) in the same rounds.
            variants.insert(2, ("Telvane beside", "Telvane", dict(launch=True, program=self.options.beside)))
        times = {name: [] for name, _, _ in variants}
        marks = {name: {} for name, _, _ in variants}
        for run in range(runs + 1):
            # Each round starts with the next program, so that none is always the
            # first of a round.
            shift = run % len(variants)
            for number, (name, title, how) in list(enumerate(variants))[shift:] + list(enumerate(variants))[:shift]:
                stderr_path = None
                daemon, bus = self.session_bus()
                if "argv" in how:
                    argv, env = how["argv"], self.environment(self.work, bus)
                else:
                    port = free_port()
                    home = self.home("startup-%d-%d" % (number, run), port, launch=how["launch"], log_file=True)
                    argv = [how.get("program", self.telvane)]
                    env = self.environment(home, bus, BENCH_SERVER_RUNNING=PROFILE, QT_MESSAGE_PATTERN="%{time boot}|%{message}")
                    stderr_path = os.path.join(home, "stderr.txt")
                display.drain()
                stderr = open(stderr_path, "w") if stderr_path else subprocess.DEVNULL
                started = time.monotonic()
                process = self.start(argv, env, stderr=stderr)
                mapped = display.wait_for_map(title, 20)
                if stderr_path:
                    # Long enough for the start-up decisions to be logged.
                    time.sleep(1.5)
                self.end(process)
                if daemon:
                    self.end(daemon)
                if stderr_path:
                    stderr.close()
                # What the program started (Telvane's web manager) ends meanwhile,
                # not during the next program's start.
                time.sleep(0.2)
                if mapped is None:
                    raise RuntimeError("%s showed no window within 20 s" % name)
                if run == 0:
                    continue
                times[name].append(1000 * (mapped - started))
                if stderr_path:
                    for mark, stamp in self.log_marks(stderr_path).items():
                        marks[name].setdefault(mark, []).append(1000 * (stamp - started))

        self.say("(c) Start-up, exec to window mapped (ms, warm, %d runs each, the first run of each dropped)" % runs)
        self.say("    %-30s %8s %8s %8s" % ("", "median", "min", "max"))
        result = {}
        for name, values in times.items():
            result[name] = dict(runs=values, median=statistics.median(values))
            self.say("    %-30s %8.1f %8.1f %8.1f" % (name, statistics.median(values), min(values), max(values)))
        telvane = result["Telvane"]["median"]

        def paired(floor, program="Telvane"):
            # Each round runs every program once, one after the other: the ratio within
            # a round leaves out what the machine did between rounds.
            return statistics.median(t / f for t, f in zip(times[program], times[floor]))

        self.say(
            "    Telvane against the bare KF6 window: %.2fx; against it with Qt Network: %.2fx"
            % (telvane / result["bare KF6 window"]["median"], telvane / result["bare KF6 + Qt Network"]["median"])
        )
        self.say("    Telvane against the bare window linked to all of Telvane's libraries: %.2fx" % (telvane / result["bare, Telvane's libraries"]["median"]))
        self.say(
            "    the same, as medians of the ratios within each round: %.2fx, %.2fx and %.2fx"
            % (paired("bare KF6 window"), paired("bare KF6 + Qt Network"), paired("bare, Telvane's libraries"))
        )
        # Telvane's form built plainly, with none of the program's logic: what the same
        # window costs without Telvane's own work.
        def against_bare_all(name):
            return result[name]["median"] / result["bare, Telvane's libraries"]["median"], paired("bare, Telvane's libraries", name)

        result["ratio_window_alone"] = telvane / result["Telvane's window alone"]["median"]
        result["paired_ratio_window_alone"] = paired("Telvane's window alone")
        result["window_alone_ratio_bare_all_libraries"], result["window_alone_paired_ratio_bare_all_libraries"] = against_bare_all("Telvane's window alone")
        result["menu_bar_ratio_bare_all_libraries"], result["menu_bar_paired_ratio_bare_all_libraries"] = against_bare_all("bare, its libraries + menu bar")
        self.say(
            "    Telvane's window alone against the bare window with the same libraries: %.2fx (%.2fx within rounds); Telvane against its window alone: %.2fx (%.2fx)"
            % (
                result["window_alone_ratio_bare_all_libraries"],
                result["window_alone_paired_ratio_bare_all_libraries"],
                result["ratio_window_alone"],
                result["paired_ratio_window_alone"],
            )
        )
        # A window with one menu: its first text, and what a menu bar asks and loads.
        self.say(
            "    the bare window with the same libraries and a menu bar of one menu, against it without: %.2fx (%.2fx within rounds)"
            % (result["menu_bar_ratio_bare_all_libraries"], result["menu_bar_paired_ratio_bare_all_libraries"])
        )
        if self.options.beside:
            self.say("    (Telvane beside: %s)" % self.options.beside)
            self.say(
                "    Telvane against Telvane beside: %.2fx; as the median of the ratios within each round: %.2fx"
                % (telvane / result["Telvane beside"]["median"], paired("Telvane beside"))
            )
            result["ratio_beside"] = telvane / result["Telvane beside"]["median"]
            result["paired_ratio_beside"] = paired("Telvane beside")
        result["ratio_bare"] = telvane / result["bare KF6 window"]["median"]
        result["ratio_bare_network"] = telvane / result["bare KF6 + Qt Network"]["median"]
        result["ratio_bare_all_libraries"] = telvane / result["bare, Telvane's libraries"]["median"]
        result["paired_ratio_bare"] = paired("bare KF6 window")
        result["paired_ratio_bare_network"] = paired("bare KF6 + Qt Network")
        result["paired_ratio_bare_all_libraries"] = paired("bare, Telvane's libraries")
        for name in ("Telvane", "Telvane, no web manager"):
            if marks[name]:
                text = "; ".join("%s at %.0f ms" % (mark, statistics.median(values)) for mark, values in marks[name].items())
                self.say("    %s, log entries (medians after exec): %s" % (name, text))
                result[name]["log_marks_ms"] = {mark: statistics.median(values) for mark, values in marks[name].items()}
        self.say("    (mapped: the MapNotify of the titled top-level window on the root window of the private Xvfb)")
        result["Telvane steps"] = self.startup_steps(display, runs)
        self.say()
        self.results["startup"] = result

    def startup_steps(self, display, runs):
        """Where Telvane's start-up spends its time, from a tracer preloaded into it."""
        tracer = os.path.join(self.tools, "libbench-startuptrace.so")
        if not os.path.exists(tracer):
            return None
        names = {
            "application": "main() creates the application",
            "application-done": "the application is made",
            "window": "the main window's constructor begins",
            "show": "the constructor shows the window",
            "mapped": "the window is mapped",
            "painted": "the window is first painted",
            "welcome block": "the welcome block is logged",
            "web manager started": "the web manager is started",
            "exec": "the event loop begins",
        }
        window = os.path.join(self.tools, "bench-window")
        programs = [
            ("Telvane", [self.telvane], "Telvane"),
            ("bare", [window], "Bench window"),
            ("bare + Network", [window + "-network"], "Bench window"),
            ("bare, Telvane's libraries", [window + "-all"], "Bench window"),
            ("window alone", [window + "-form"], "Bench window"),
        ]
        steps = {program: {} for program, _, _ in programs}
        for run in range(runs):
            shift = run % len(programs)
            for program, argv, title in programs[shift:] + programs[:shift]:
                port = free_port()
                home = self.home("steps-%d-%s" % (run, program.replace(" ", "")), port, launch=True, log_file=True)
                trace = os.path.join(home, "trace.txt")
                stderr_path = os.path.join(home, "stderr.txt")
                daemon, bus = self.session_bus()
                env = self.environment(
                    home, bus, BENCH_SERVER_RUNNING=PROFILE, QT_MESSAGE_PATTERN="%{time boot}|%{message}", LD_PRELOAD=tracer, BENCH_TRACE=trace
                )
                display.drain()
                with open(stderr_path, "w") as stderr:
                    started = time.monotonic()
                    process = self.start(argv, env, stderr=stderr)
                    mapped = display.wait_for_map(title, 20)
                    time.sleep(1.5 if program == "Telvane" else 0.3)
                    self.end(process)
                    if daemon:
                        self.end(daemon)
                if mapped is None:
                    continue
                found = {"mapped": mapped}
                with open(trace) as file:
                    for line in file:
                        what, stamp = line.split()
                        found.setdefault(what, float(stamp))
                for mark, stamp in self.log_marks(stderr_path).items():
                    if mark in names:
                        found.setdefault(mark, stamp)
                for what, stamp in found.items():
                    if what in names:
                        steps[program].setdefault(what, []).append(1000 * (stamp - started))
        medians = {program: {what: statistics.median(values) for what, values in found.items()} for program, found in steps.items()}
        self.say("    Start-up step by step (ms after exec, medians of %d runs with a tracer preloaded; Telvane with its own web manager):" % runs)
        widths = [max(9, len(program)) for program, _, _ in programs]
        self.say("      %-38s %s" % ("", " ".join("%*s" % (width, program) for width, (program, _, _) in zip(widths, programs))))
        for what, _ in sorted(medians["Telvane"].items(), key=lambda item: item[1]):
            cells = []
            for width, (program, _, _) in zip(widths, programs):
                value = medians[program].get(what)
                cells.append("%*.1f" % (width, value) if value is not None else "%*s" % (width, "-"))
            self.say("      %-38s %s" % (names[what], " ".join(cells)))
        return medians

    @staticmethod
    def log_marks(path):
        wanted = [
            ("first log entry", None),
            ("welcome block", "Welcome to Telvane"),
            ("web manager started", "INDI Web Manager Started."),
            ("last start-up entry", None),
        ]
        found = {}
        last = None
        with open(path, errors="replace") as file:
            for line in file:
                stamp, bar, text = line.partition("|")
                if not bar:
                    continue
                try:
                    when = float(stamp)
                except ValueError:
                    continue
                found.setdefault("first log entry", when)
                for mark, needle in wanted:
                    if needle and needle in text:
                        found.setdefault(mark, when)
                if "fake web manager" not in text:
                    last = when
        if last is not None:
            found["last start-up entry"] = last
        return {mark: found[mark] for mark, _ in wanted if mark in found}

    def header(self):
        self.say("Telvane benchmarks%s, %s" % (" (--quick)" if self.options.quick else "", time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())))
        self.say(
            "    %d cores, load %.2f %.2f %.2f, kernel %s, Python %s"
            % ((os.cpu_count() or 0,) + os.getloadavg() + (platform.release(), platform.python_version()))
        )
        self.say(
            "    network interfaces: %s; session bus: %s; Telvane: %s"
            % (", ".join(interfaces()) or "?", "private" if os.environ.get("DBUS_SESSION_BUS_ADDRESS") else "none", self.telvane)
        )
        if self.indi_absent:
            self.say("    INDI server: none ran, though the stand-ins say it runs: %s" % self.indi_absent)
        else:
            version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "indi-bin"], capture_output=True, text=True).stdout if shutil.which("dpkg-query") else ""
            self.say(
                "    INDI server: a real indiserver%s behind every stand-in that says it runs, on a port of its own (the active profile's), "
                "with the listed drivers that are installed" % (" (indi-bin %s)" % version if version else "")
            )
        self.say()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--telvane", required=True, help="the Telvane executable")
    parser.add_argument("--tools", required=True, help="the folder of bench-poller and bench-window")
    parser.add_argument("--quick", action="store_true", help="shorter windows and memory run (about 5 minutes)")
    parser.add_argument("--work", help="the folder for the scratch homes (default: a temporary one)")
    parser.add_argument("--output", help="also write the report into this file, and the figures as JSON beside it")
    parser.add_argument("--only", default="acbfged", help="which benchmarks to run, e.g. 'c' (default: all)")
    parser.add_argument("--windows", type=int, help="(a): how many CPU windows")
    parser.add_argument("--window-seconds", type=int, help="(a): the length of each")
    parser.add_argument("--memory-minutes", type=float, help="(d): when the last sample is taken")
    parser.add_argument("--burst-lines", type=int, default=1000000, help="(b): lines of the burst")
    parser.add_argument("--burst-runs", type=int, help="(b): how many bursts, each against its own floor")
    parser.add_argument("--startup-runs", type=int, help="(c): how many runs of each program")
    parser.add_argument("--beside", help="(c), (f), (g): another Telvane executable (an older build, say) measured in the same rounds")
    given = parser.parse_args()
    if given.beside:
        given.beside = os.path.abspath(given.beside)
        if not os.access(given.beside, os.X_OK):
            sys.exit("bench: --beside: %s is no program that can be run" % given.beside)
    options = argparse.Namespace(**vars(given))
    if options.quick:
        options.windows, options.window_seconds, options.warm_up, options.memory_minutes = 3, 40, 10, 4
        options.startup_runs, options.burst_timeout, options.tray_seconds, options.burst_runs = 5, 150, 20, 3
    else:
        options.windows, options.window_seconds, options.warm_up, options.memory_minutes = 5, 60, 15, 30
        options.startup_runs, options.burst_timeout, options.tray_seconds, options.burst_runs = 11, 300, 60, 5
    for name in ("windows", "window_seconds", "memory_minutes", "burst_runs", "startup_runs"):
        if getattr(given, name) is not None:
            setattr(options, name, getattr(given, name))

    try:
        loopback_up()
    except OSError:
        pass  # not ours to change: the machine's own network, where lo is up anyway
    if answers(8624):
        sys.exit("bench: a web manager answers on 127.0.0.1:8624; Telvane's start-up check would ask to stop it")

    bench = Bench(options)
    try:
        bench.header()
        polling = "a" in options.only or "d" in options.only
        if polling:
            bench.start_pollers()
        if "a" in options.only:
            bench.idle_cpu()
        if "c" in options.only:
            bench.startup()
        if "b" in options.only:
            bench.burst()
        if "e" in options.only:
            bench.tray()
        if "f" in options.only:
            bench.size_scale()
        if "g" in options.only:
            bench.shown_log()
        if "d" in options.only:
            bench.memory()
    finally:
        bench.end_all()
        shutil.rmtree(bench.work, ignore_errors=True)
    if options.output:
        with open(options.output, "w") as file:
            file.write("\n".join(bench.lines) + "\n")
        with open(os.path.splitext(options.output)[0] + ".json", "w") as file:
            json.dump(bench.results, file, indent=2)


if __name__ == "__main__":
    main()
