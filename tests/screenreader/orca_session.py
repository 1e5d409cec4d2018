"""Orca, as a blind learner has it, following the lesson for a check.

Shared by the checks that follow the lesson with Orca, in its desktop window
and in its web page: Orca's set-up on a shared machine and its words, what it
says read from its debug log with when it said it, the AT-SPI bus recorded by
passive monitors, the steps a run must say, and what a check waited on when
Orca stays silent. The caller runs on an X server (xvfb-run) in a D-Bus
session of its own (dbus-run-session). The check of the keys with a slow
screen reader, which needs no Orca, takes the bus's monitors and the
program's buttons from here too.
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from datetime import datetime

DEADLINE = 90.0  # seconds for anything to happen on a loaded machine
QUIET = 3.0      # seconds in which a paused or stopped run must say nothing


def read_lesson():
    """What the learner reads and hears in the window, and a run by hand step
    by step, as tests/lesson.json holds them for every check."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "lesson.json")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


LESSON = read_lesson()
TITLE = LESSON["title"]
TASK = LESSON["task"]
END = LESSON["closingLine"]
CAPTIONS = tuple(LESSON["captions"])
SPOKEN = LESSON["spoken"]
RUN = LESSON["manualRun"]
NUMBER = r"\d{1,2}"


def shown(text, drawn=None, printed=()):
    """A text of the lesson data as a message shows it: what is known filled
    in, "<a>" for a number still to be drawn."""
    return (text.replace("{a}", str(drawn) if drawn is not None else "<a>")
            .replace("{printed}", " ".join(printed)).replace("{closingLine}", END))


def said_alone(name):
    """What the program says outside a run's steps, e.g. "paused"."""
    return SPOKEN[name].replace("{closingLine}", END)


def pattern(text, drawn=None, printed=None, capture=True):
    """A text of the lesson data as a regular expression: {a} the number
    drawn, given or any (group 1 where captured), {printed} the numbers
    printed, given or any, and {closingLine} the closing line."""
    numbers = re.escape(" ".join(printed)) if printed is not None else r"%s(?: %s)*" % (NUMBER, NUMBER)
    pieces = [re.escape(piece) for piece in
              text.replace("{closingLine}", END).split("{a}")]
    pieces = [piece.replace(re.escape("{printed}"), numbers) for piece in pieces]
    if drawn is not None:
        number, again = re.escape(str(drawn)), re.escape(str(drawn))
    elif capture:
        number, again = "(%s)" % NUMBER, r"\1"
    else:
        number = again = NUMBER
    return pieces[0] + "".join((number if k == 0 else again) + piece for k, piece in enumerate(pieces[1:]))

# Orca as installed, with four changes for a check on a shared machine: its
# debug file line-buffered, so that the log can be read while Orca speaks;
# AT-SPI's time limit for an answer from the application raised from 0.8 s to
# 15 s, so that a slow answer on a loaded machine does not make Orca give the
# application up as hung; Orca's guard against a hang of its own start-up,
# which kills Orca when the start-up takes over 10 s (at a load of 40 on 8
# cores it did, as Orca registered for the keyboard), left out: the check's
# own deadline and its account of what it waited on take its place; and
# Orca's refusal to start while any process named orca runs for this user
# left out: it looks across the whole machine, but this Orca has a D-Bus
# session of its own and meets no other.
ORCA_FOR_CHECK = """
import builtins, runpy, sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
Atspi.set_timeout(15000, 30000)
from orca import settings
settings.timeoutTime = 0
log = sys.argv[1]
plain_open = builtins.open
def line_buffered(file, mode='r', *args, **kwargs):
    if file == log and 'w' in mode:
        return plain_open(file, mode, buffering=1, encoding='utf-8')
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ['orca', '--debug-file', log]
launcher = runpy.run_path('/usr/bin/orca', run_name='orca_launcher')
launcher['main'].__globals__['otherOrcas'] = lambda: []
sys.exit(launcher['main']())
"""

class OrcaWords:
    """Orca's own words around a program's, which changed between Orca 43
    (Debian 12) and Orca 48 (Debian 13): a window's and a button's role, a
    key's echo (Orca 43 logs a space after the key's name), and the full stop
    Orca 43 adds after a notification's text that ends in a letter or a digit.
    Orca 43 speaks the program's events in the order they come; Orca 48 takes
    a move of the focus ahead of the events still in its queue, so that, when
    it is behind, it can say where the focus went before a closing line the
    program gave it first."""

    TABLE = {
        43: {"frame": "{} frame", "button": "{} push button.", "key": "{} ", "stop": ".",
             "in order": True},
        48: {"frame": "{} frame", "button": "{} button.", "key": "{}", "stop": "",
             "in order": False},
    }

    def __init__(self, version):
        """The words of Orca's version (e.g. "48.1"): the newest set not newer."""
        major = int(version.split(".")[0])
        self.words = dict(self.TABLE[max([k for k in self.TABLE if k <= major], default=min(self.TABLE))])
        self.in_order = self.words["in order"]

    def for_live_region(self):
        """The same words for a web page, whose announcements Orca reads from
        a live region as they are, with no full stop of its own."""
        words = OrcaWords.__new__(OrcaWords)
        words.words = dict(self.words, stop="")
        words.in_order = self.in_order
        return words

    def spoken(self, text):
        """A text the program announces, as Orca speaks it."""
        return text + self.words["stop"] if text[-1:].isalnum() else text

    def frame(self, name):
        return self.spoken(self.words["frame"].format(name))

    def push_button(self, caption):
        return self.words["button"].format(caption)

    def echo(self, key_name):
        return self.words["key"].format(key_name)

    def heard(self, said, text, drawn=None, printed=None):
        """Whether Orca said that text of the lesson data (see pattern()); the
        match, with the number drawn as group 1 where it was not given."""
        ends_in_word = text.endswith("{a}") or text.endswith("{printed}") or text[-1:].isalnum()
        stop = re.escape(self.words["stop"]) if ends_in_word else ""
        return re.fullmatch(pattern(text, drawn, printed) + stop, said)

    def number_printed(self, said):
        """A number an automatic run announces as it prints it, as Orca speaks it."""
        return self.heard(said, SPOKEN["printedInAutomaticRun"])


# The last line Orca logs at start-up, once it listens for events, before its
# event loop: Orca 43 (Debian 12), Orca 48 (Debian 13).
LISTENING = ("ORCA: Startup complete", "ORCA: Starting Atspi main event loop")

SPEECHD_CONF = """LogLevel 3
LogDir "{logs}"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
"""


class Failure(Exception):
    pass


def wait_until(what, condition, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise Failure("timed out after %.0f s waiting for %s" % (deadline, what))


def log_time(stamp):
    """Orca's debug log stamps a line with the local time of day; as seconds
    since the epoch, on the day that puts it nearest to now."""
    try:
        clock = datetime.strptime(stamp, "%H:%M:%S.%f").time()
    except ValueError:
        return None
    moment = datetime.combine(datetime.now().date(), clock).timestamp()
    now = time.time()
    return min((moment - 86400, moment, moment + 86400), key=lambda t: abs(t - now))


class Speech:
    """What Orca said, read from its debug log in order, with when it said it."""

    LINE = re.compile(r"^(?:(\d\d:\d\d:\d\d\.\d+) - )?SPEECH OUTPUT: '(.*?)' ?(?:\[?\{.*\}\]?)?$")

    def __init__(self, log):
        self.log = log
        self.spoken = []
        self.times = []
        self.read = 0
        self.offset = 0
        self.between = []
        self.role_pending = False

    def _poll(self):
        """Orca 48 speaks a notification's role and its text as two lines;
        they are kept as one, as Orca 43 speaks them."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return
        complete = chunk.rfind("\n") + 1
        self.offset += len(chunk[:complete].encode("utf-8"))
        for line in chunk[:complete].splitlines():
            match = self.LINE.search(line)
            if not match:
                continue
            said = match.group(2)
            if self.spoken and self.spoken[-1] == "notification" and self.role_pending:
                self.spoken[-1] += " " + said
                self.role_pending = False
                continue
            self.spoken.append(said)
            self.times.append(log_time(match.group(1)) if match.group(1) else None)
            self.role_pending = said == "notification"

    def catch_up(self):
        """Takes everything Orca has said so far as heard."""
        self._poll()
        self.read = len(self.spoken)

    def next(self, deadline=DEADLINE):
        """The next line Orca speaks."""
        def arrived():
            self._poll()
            return self.read < len(self.spoken) - (1 if self.role_pending else 0)
        wait_until("Orca to speak (last said: %r)" % self.spoken[-3:], arrived, deadline)
        self.read += 1
        return self.spoken[self.read - 1]

    def last_time(self):
        """When Orca said the line read last."""
        return self.times[self.read - 1] if self.read else None

    def until(self, expected, deadline=DEADLINE):
        """Skips Orca's other words up to the line `expected`; returns the skipped."""
        skipped = []
        end = time.monotonic() + deadline
        while True:
            line = self.next(max(0.1, end - time.monotonic()))
            if line == expected:
                return skipped
            skipped.append(line)

    def first(self, wanted, deadline=DEADLINE):
        """The next line Orca speaks for which `wanted` holds; its other
        words before it are kept in `between`."""
        self.between = []
        end = time.monotonic() + deadline
        while True:
            line = self.next(max(0.1, end - time.monotonic()))
            if wanted(line):
                return line
            self.between.append(line)

    def notification(self, deadline=DEADLINE):
        """The text of the next notification Orca speaks."""
        return self.first(lambda line: line.startswith("notification "), deadline)[len("notification "):]

    def silent_for(self, seconds, wanted=lambda line: line.startswith("notification ")):
        """Fails if Orca says a line for which `wanted` holds (a
        notification) within the given time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._poll()
            for line in self.spoken[self.read:]:
                if wanted(line):
                    raise Failure("Orca said %r while the run should be quiet" % line)
            time.sleep(0.1)


class Bus:
    """What crosses the AT-SPI bus, recorded by two passive monitors (they
    ask the program nothing): every message in dbus-monitor's one-line
    profile form, and every change of a text with the text inserted (which
    on the screen is what the program printed) and of an object's name
    (which names each of the program's announcements), in full."""

    SIGNAL = re.compile(r"^signal time=([\d.]+) .*path=([^;]+); interface=[^;]+; member=(\w+)$")
    VALUE = re.compile(r'^\s*variant\s+string "(.*)"$')
    PROPERTY = re.compile(r'^\s*string "(accessible-name)"$')

    def __init__(self, home):
        self.profile_file = os.path.join(home, "bus.profile")
        self.changes_file = os.path.join(home, "bus.changes")
        self.monitors = []

    def start(self, address, env):
        for mode, path, rules in (
                ("--profile", self.profile_file, []),
                ("--monitor", self.changes_file,
                 ["type='signal',interface='org.a11y.atspi.Event.Object',member='TextChanged'",
                  "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'"])):
            out = open(path, "w", encoding="utf-8")
            self.monitors.append(subprocess.Popen(["dbus-monitor", "--address", address, mode] + rules,
                                                  env=env, stdout=out, stderr=subprocess.STDOUT,
                                                  start_new_session=True))
            out.close()

    def stop(self):
        for monitor in self.monitors:
            stop(monitor, grace=5)

    def _changes(self, since):
        """[(time, member, path, inserted text or property name)] after `since`."""
        found = []
        at = None
        try:
            with open(self.changes_file, encoding="utf-8", errors="replace") as f:
                for line in f:
                    header = self.SIGNAL.match(line)
                    if header:
                        at, path, member = float(header.group(1)), header.group(2), header.group(3)
                        continue
                    if at is None or at < since:
                        continue
                    value = self.VALUE.match(line) if member == "TextChanged" else self.PROPERTY.match(line)
                    if value:
                        found.append((at, member, path, value.group(1)))
                        at = None
        except FileNotFoundError:
            pass
        return found

    def insertions(self, since):
        """The texts the program inserted into a text after `since` (seconds
        since the epoch), in order, with when: [(time, text)]."""
        return [(at, text) for at, member, _, text in self._changes(since) if member == "TextChanged"]

    def shown(self, text, since):
        """When the program first inserted `text` into a text after `since`,
        or None."""
        return next((at for at, inserted in self.insertions(since) if text in inserted), None)

    def announced(self, since):
        """When the program announced something after `since`: each
        announcement is a notification of its own, whose name the program
        sets (a run of name changes on one object; an object's path may come
        again for a later notification)."""
        times = []
        last = None
        for at, member, path, _ in self._changes(since):
            if member == "PropertyChange" and path != last:
                times.append(at)
            if member == "PropertyChange":
                last = path
        return times

    def messages(self):
        """The profile's messages: (kind, time, serial, sender, destination,
        then path, interface, member for calls and signals, or the serial
        replied to for replies and errors)."""
        try:
            with open(self.profile_file, encoding="utf-8", errors="replace") as f:
                for line in f:
                    fields = line.rstrip("\n").split("\t")
                    if len(fields) >= 6 and fields[0] in ("sig", "mc", "mr", "err"):
                        try:
                            fields[1] = float(fields[1])
                        except ValueError:
                            continue
                        yield fields
        except FileNotFoundError:
            return

    def report(self, since):
        """What the program sent and what is still unanswered, since `since`."""
        lines = []
        signals = {}
        last_signals = []
        calls = {}
        for fields in self.messages():
            kind, at = fields[0], fields[1]
            if kind == "sig" and at >= since and len(fields) >= 8 and "Event" in fields[6]:
                key = "%s.%s" % (fields[6].rsplit(".", 1)[-1], fields[7])
                signals[key] = signals.get(key, 0) + 1
                last_signals = (last_signals + ["%.2f s ago %s %s from %s" % (
                    time.time() - at, key, fields[5], fields[3])])[-6:]
            elif kind == "mc" and len(fields) >= 8 and fields[4] != "org.freedesktop.DBus":
                calls[(fields[3], fields[2])] = (at, fields[4], fields[7])
            elif kind in ("mr", "err"):
                calls.pop((fields[4], fields[5]), None)
        lines.append("AT-SPI events on the bus since then: %s"
                     % (", ".join("%s %d" % item for item in sorted(signals.items())) or "none"))
        lines.extend("  " + line for line in last_signals)
        waiting = sorted(calls.values())
        lines.append("calls without an answer (some need none): %d" % len(waiting))
        for at, destination, member in waiting[-6:]:
            lines.append("  %s to %s, asked %.2f s ago" % (member, destination, time.time() - at))
        return lines


SPEECHD_PROBE = (b"SET SELF CLIENT_NAME check:probe:main\r\n", b"LIST SYNTHESIS_VOICES\r\n")


def speechd_answers(path, deadline=10.0):
    """Whether speech-dispatcher answers on its socket, and its module (the
    list of voices comes from the module): what it said, and how soon."""
    began = time.monotonic()
    replies = []
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            client.settimeout(deadline)
            client.connect(path)
            stream = client.makefile("rb")
            for command in SPEECHD_PROBE:
                client.sendall(command)
                while True:
                    line = stream.readline().decode("utf-8", "replace").rstrip()
                    if not line:
                        raise OSError("connection closed")
                    if line[3:4] == " ":
                        replies.append(line)
                        break
    except OSError as error:
        return "no answer after %.1f s (%s; answered so far: %r)" % (time.monotonic() - began, error, replies)
    return "answered in %.2f s: %r" % (time.monotonic() - began, replies)


def session_processes(root):
    """The processes under `root` (the D-Bus session's), with state and CPU time."""
    tick = os.sysconf("SC_CLK_TCK")
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="utf-8", errors="replace") as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        rest = stat[stat.rfind(")") + 2:].split()
        table[int(entry)] = (int(rest[1]), rest[0], (int(rest[11]) + int(rest[12])) / tick,
                             command[:90])
    lines = []
    def walk(pid, depth):
        for child in sorted(p for p, row in table.items() if row[0] == pid):
            _, state, cpu, command = table[child]
            lines.append("  %s%d %s cpu %.1f s: %s" % ("  " * depth, child, state, cpu, command))
            walk(child, depth + 1)
    walk(root, 0)
    return lines


class Session:
    """One Orca with its speech-dispatcher and AT-SPI bus, in a home of its
    own under the caller's D-Bus session, which every program the check runs
    meets: Orca under C.UTF-8, so that its own words are the English ones a
    check matches, speaking through speech-dispatcher with espeak-ng into
    ALSA's null device."""

    def __init__(self, prefix):
        self.home = tempfile.mkdtemp(prefix=prefix)
        home = self.home
        self.env = dict(os.environ, HOME=home, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8",
                        XDG_RUNTIME_DIR=os.path.join(home, "run"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        GSETTINGS_BACKEND="memory")
        for name in ("QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            self.env.pop(name, None)
        self.speechd_dir = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        for d in (self.env["XDG_RUNTIME_DIR"], os.path.join(self.speechd_dir, "modules"),
                  self.env["XDG_DATA_HOME"], self.env["XDG_CACHE_HOME"], os.path.join(home, "speechd-logs")):
            os.makedirs(d, mode=0o700, exist_ok=True)
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(self.speechd_dir, "modules"))
        with open(os.path.join(self.speechd_dir, "speechd.conf"), "w", encoding="utf-8") as f:
            f.write(SPEECHD_CONF.format(logs=os.path.join(home, "speechd-logs")))
        self.speechd_socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + self.speechd_socket
        self.log = os.path.join(home, "orca.log")
        version = re.search(r"\d+\.\d+", subprocess.run(["orca", "--version"], capture_output=True,
                                                          text=True).stdout)
        self.words = OrcaWords(version.group(0) if version else "43")
        self.speech = Speech(self.log)
        self.bus = Bus(home)
        self.output = open(os.path.join(home, "processes.out"), "w", encoding="utf-8")
        self.speechd = self.orca = None
        self.app = None

    def start(self):
        """Starts speech-dispatcher, then Orca, and returns once Orca listens
        for events and the bus is recorded. The X server's key repeat goes
        off first: a starved X server that handles a key's press and its
        release far apart repeats the key (one press of F8 became two steps
        at a load of 40), and every key of a check is one press."""
        subprocess.run(["xset", "r", "off"], check=True)
        self.speechd = start(["speech-dispatcher", "-s", "-t", "0", "-C", self.speechd_dir,
                              "-S", self.speechd_socket], self.env, self.output)
        wait_until("speech-dispatcher's socket", lambda: os.path.exists(self.speechd_socket))
        self.orca = start(["/usr/bin/python3", "-c", ORCA_FOR_CHECK, self.log], self.env, self.output)
        self.speech.until("Screen reader on.")
        wait_until("Orca to start listening",
                   lambda: any(line in open(self.log, encoding="utf-8").read() for line in LISTENING))
        self.bus.start(a11y_bus_address(self.env), self.env)

    def close(self, passed):
        """Stops the program, the monitors, Orca and speech-dispatcher; the
        home stays for a look when the check failed (or KEEP_ORCA_LOG is set)."""
        stop(self.app)
        self.app = None
        self.bus.stop()
        for process in (self.orca, self.speechd):
            stop(process)
        self.output.close()
        if passed and not os.environ.get("KEEP_ORCA_LOG"):
            shutil.rmtree(self.home, ignore_errors=True)
        else:
            print("Orca's debug log:", self.log)

    def diagnose(self):
        """What the check waited on, when Orca stays silent."""
        print("Orca's last words:")
        for line in self.speech.spoken[-12:]:
            print("   ", line)
        print("What the check waited on:")
        with open("/proc/loadavg", encoding="utf-8") as f:
            print("load (1, 5, 15 min, running/all):", f.read().strip(), "on %d cores" % os.cpu_count())
        said_last = self.speech.times[-1] if self.speech.times else None
        if said_last:
            print("Orca last spoke %.1f s ago: %r" % (time.time() - said_last, self.speech.spoken[-1]))
        for name, process in (("Orca", self.orca), ("speech-dispatcher", self.speechd)):
            if process and process.poll() is not None:
                print("%s has exited, with status %d" % (name, process.returncode))
        print("speech-dispatcher and its module:", speechd_answers(self.speechd_socket))
        for line in self.bus.report(said_last or 0):
            print(line)
        print("processes of the session (state R runs, S sleeps, D waits on the disk):")
        for line in session_processes(os.getppid()):
            print(line)
        print("Orca's last log lines:")
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                tail = f.readlines()[-25:]
        except FileNotFoundError:
            tail = []
        for line in tail:
            print("   ", line.rstrip()[:200])


def expect(what, said, wanted):
    if said != wanted:
        raise Failure("%s: Orca said %r, expected %r" % (what, said, wanted))
    print("  %-24s %s" % (what + ":", said))


class Steps:
    """A run by hand as the lesson data has it, followed in what Orca says:
    each step's words, with the number drawn heard where it is drawn and
    known after it, and, if the run ends early, the closing line with the
    numbers printed so far."""

    def __init__(self, speech, words):
        self.speech = speech
        self.words = words
        self.taken = 0
        self.i = None
        self.a = None
        self.printed = []

    def check(self, said, what):
        step = RUN[self.taken]
        self.taken += 1
        draws = step["a"][1] == "written"
        if step["printed"] > len(self.printed):
            self.printed.append(self.a)
        match = self.words.heard(said, step["says"], None if draws else self.a, self.printed)
        if not match:
            raise Failure("%s: Orca said %r, expected %r"
                          % (what, said, shown(step["says"], None if draws else self.a, self.printed)))
        if draws:
            self.a = match.group(1)
        self.i = step["i"][0]
        print("  %-24s %s" % (what + ":", said))

    def end(self, said, what):
        text = RUN[-1]["says"] if self.printed else SPOKEN["endNothingPrinted"]
        if not self.words.heard(said, text, self.a, self.printed):
            raise Failure("%s: Orca said %r, expected %r" % (what, said, shown(text, self.a, self.printed)))
        print("  %-24s %s" % (what + ":", said))
        self.taken = len(RUN)


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def start(command, env, out):
    return subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT,
                            start_new_session=True)


def stop(process, grace=30):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def a11y_bus_address(env):
    answer = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                            env=env, capture_output=True, text=True, timeout=DEADLINE)
    return answer.stdout.strip()


def outside_session():
    """True, having said so, where the check has no X server or D-Bus session of its own."""
    if "DBUS_SESSION_BUS_ADDRESS" in os.environ and "DISPLAY" in os.environ:
        return False
    print("run under xvfb-run and dbus-run-session", file=sys.stderr)
    return True


def program_button(pid, caption):
    """The push button of this caption in the window of the program with this
    process id, found through AT-SPI; None while there is none."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def find(node, depth=0):
        if node is None or depth > 12:
            return None
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == caption:
            return node
        for k in range(node.get_child_count()):
            found = find(node.get_child_at_index(k), depth + 1)
            if found:
                return found
        return None

    desktop = Atspi.get_desktop(0)
    for k in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(k)
        if app is not None and app.get_process_id() == pid:
            return find(app)
    return None
