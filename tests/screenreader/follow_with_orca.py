#!/usr/bin/python3
"""A blind learner's runs of the lesson window, followed with Orca.

Runs Debian's Orca against Project1 as a learner would have it: its own D-Bus
session (the caller starts it, with dbus-run-session, on an X server from
xvfb-run), the AT-SPI bus Orca starts through it, speech-dispatcher speaking
with espeak-ng into ALSA's null device. One Orca follows a table of openings,
each in a freshly started program: what is pressed first and where the focus
is then, and how the run ends (by itself, by Ctrl+F2, by Stop). The keyboard
drives the runs (and the mouse clicks Auto where a row says so); after each
key or timer step the check reads what Orca said from its debug log and
compares it with what the step must say. By hand: what changed (the variable
and its value, the number printed) and then the line and its statement, and
at the end the closing line with all numbers printed; once, Orca's flat review
must find the values the cells show. In an automatic run: each number as it is
printed, and the closing line; and all that Orca was given to say from Auto to
the end, spoken by espeak-ng at its default Russian voice (the voice Orca reads
a Russian desktop with), must take no longer than the run itself, so that the
speech keeps pace with the window. That length is measured from the texts, not
from the sound: Orca runs here under C.UTF-8, so that its own words are the
English ones this check matches, and speaks them into a null device that plays
faster than real time.

At every end of a run the closing line must be the first thing Orca says after
the key that ended it, before its words about where the focus went (Orca 48,
which takes a move of the focus ahead of its queue, may say them first when it
is behind: there the closing line must still come, whole), and the focus must
be on the button the row names. How long after the program
announced the end Orca spoke it is printed for each end, read from the AT-SPI
bus (which a passive monitor records) and from Orca's log.

When Orca stays silent, the check says what it waited on: Orca's last log
lines, whether speech-dispatcher and its module still answer, what the program
sent on the AT-SPI bus since Orca last spoke and which calls to it are still
unanswered, the state of every process of the session, and the load.

Usage: follow_with_orca.py PROJECT1
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import wave
from datetime import datetime

DEADLINE = 90.0  # seconds for anything to happen on a loaded machine
QUIET = 3.0      # seconds in which a paused or stopped run must say nothing
END_HEARD_WITHIN = 5.0  # seconds after an automatic run's end


def lesson_texts():
    """What the learner reads in the window, by name, as tests/lesson-texts
    holds it for every check outside C++."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "lesson-texts")
    texts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, sep, text = line.rstrip("\n").partition("=")
            if sep and not name.startswith("#"):
                texts[name] = text
    return texts


TEXTS = lesson_texts()
TITLE = TEXTS["title"]
TASK = TEXTS["task"]
END = TEXTS["closing"]
LOOP = "i = {i}. Строка 6: for i := 1 to 10 do"
DRAW = r"a = (\d{1,2})\. Строка 8: a := random\(100\)"
PRINT = "Экран: {a}. прочитано a = {a}. Строка 9: write(a:3)"
CAPTIONS = ("Start", "Next", "Stop", "Auto", "Pause")

# Orca as installed, with three changes for a check on a shared machine: its
# debug file line-buffered, so that the log can be read while Orca speaks;
# AT-SPI's time limit for an answer from the application raised from 0.8 s to
# 15 s, so that a slow answer on a loaded machine does not make Orca give the
# application up as hung; and Orca's refusal to start while any process named
# orca runs for this user left out: it looks across the whole machine, but
# this Orca has a D-Bus session of its own and meets no other.
ORCA_FOR_CHECK = """
import builtins, runpy, sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
Atspi.set_timeout(15000, 30000)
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

# Orca's own words around the program's, which changed between Orca 43
# (Debian 12) and Orca 48 (Debian 13): a window's and a button's role, a key's
# echo (Orca 43 logs a space after the key's name), and the full stop Orca 43
# adds after a text that ends in a letter or a digit. Orca 43 speaks the
# program's events in the order they come; Orca 48 takes a move of the focus
# ahead of the events still in its queue, so that, when it is behind, it can
# say where the focus went before a closing line the program gave it first.
ORCA_WORDS = {
    43: {"frame": "{} frame", "button": "{} push button.", "key": "{} ", "stop": ".",
         "in order": True},
    48: {"frame": "{} frame", "button": "{} button.", "key": "{}", "stop": "",
         "in order": False},
}
WORDS = ORCA_WORDS[43]


def orca_words(version):
    """Orca's words for its version (e.g. "48.1"): the newest set not newer."""
    major = int(version.split(".")[0])
    return ORCA_WORDS[max([k for k in ORCA_WORDS if k <= major], default=min(ORCA_WORDS))]


def spoken(text):
    """A text of the program as Orca speaks it."""
    return text + WORDS["stop"] if text[-1:].isalnum() else text


def frame(name):
    return spoken(WORDS["frame"].format(name))


def push_button(caption):
    return WORDS["button"].format(caption)


def echo(key_name):
    return WORDS["key"].format(key_name)


def number_printed(said):
    """A number an automatic run says as it prints it, as Orca speaks it."""
    return re.fullmatch(r"(\d{1,2})" + re.escape(WORDS["stop"]), said)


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

    def notification(self, deadline=DEADLINE):
        """The text of the next notification Orca speaks; its other words
        before it are kept in `between`."""
        self.between = []
        end = time.monotonic() + deadline
        while True:
            line = self.next(max(0.1, end - time.monotonic()))
            if line.startswith("notification "):
                return line[len("notification "):]
            self.between.append(line)

    def silent_for(self, seconds):
        """Fails if Orca speaks a notification within the given time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._poll()
            for line in self.spoken[self.read:]:
                if line.startswith("notification "):
                    raise Failure("Orca said %r while the run should be quiet" % line)
            time.sleep(0.1)


class Bus:
    """What crosses the AT-SPI bus, recorded by two passive monitors (they
    ask the program nothing): every message in dbus-monitor's one-line
    profile form, and every change of a text with the text inserted, which
    on the screen is what the program printed."""

    TEXT_CHANGE = re.compile(r"^signal time=([\d.]+) .*member=TextChanged$")
    VALUE = re.compile(r'^\s*variant\s+string "(.*)"$')

    def __init__(self, home):
        self.profile_file = os.path.join(home, "bus.profile")
        self.changes_file = os.path.join(home, "bus.changes")
        self.monitors = []

    def start(self, address, env):
        for mode, path, rules in (
                ("--profile", self.profile_file, []),
                ("--monitor", self.changes_file,
                 ["type='signal',interface='org.a11y.atspi.Event.Object',member='TextChanged'"])):
            out = open(path, "w", encoding="utf-8")
            self.monitors.append(subprocess.Popen(["dbus-monitor", "--address", address, mode] + rules,
                                                  env=env, stdout=out, stderr=subprocess.STDOUT,
                                                  start_new_session=True))
            out.close()

    def stop(self):
        for monitor in self.monitors:
            stop(monitor, grace=5)

    def shown(self, text, since):
        """When the program first inserted `text` into a text after `since`
        (seconds since the epoch), or None."""
        at = None
        try:
            with open(self.changes_file, encoding="utf-8", errors="replace") as f:
                for line in f:
                    header = self.TEXT_CHANGE.match(line)
                    if header:
                        at = float(header.group(1))
                        continue
                    value = self.VALUE.match(line)
                    if value and at is not None and at >= since and text in value.group(1):
                        return at
        except FileNotFoundError:
            pass
        return None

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
    """One Orca with its speech-dispatcher and bus, which every row's program meets."""

    def __init__(self, home, env, log, speechd_socket):
        self.home = home
        self.env = env
        self.log = log
        self.speechd_socket = speechd_socket
        self.speech = Speech(log)
        self.bus = Bus(home)
        self.app = None

    def diagnose(self):
        """What the check waited on, when Orca stays silent."""
        print("What the check waited on:")
        with open("/proc/loadavg", encoding="utf-8") as f:
            print("load (1, 5, 15 min, running/all):", f.read().strip(), "on %d cores" % os.cpu_count())
        said_last = self.speech.times[-1] if self.speech.times else None
        if said_last:
            print("Orca last spoke %.1f s ago: %r" % (time.time() - said_last, self.speech.spoken[-1]))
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
    """The spoken steps of one run, in order, with the numbers drawn."""

    def __init__(self, speech):
        self.speech = speech
        self.state = 0
        self.i = 0
        self.a = None
        self.printed = []

    def check(self, said, what):
        if self.state == 0 or self.state == 30:
            self.i = 1 if self.state == 0 else self.i + 1
            expect(what, said, spoken(LOOP.format(i=self.i)))
            self.state = 70 if self.i > 10 else 10
        elif self.state == 10:
            match = re.fullmatch(DRAW, said)
            if not match:
                raise Failure("%s: Orca said %r, expected line 8 and a new a" % (what, said))
            print("  %-24s %s" % (what + ":", said))
            self.a = match.group(1)
            self.state = 20
        elif self.state == 20:
            expect(what, said, spoken(PRINT.format(a=self.a)))
            self.printed.append(self.a)
            self.state = 30
        elif self.state == 70:
            self.end(said, what)

    def end(self, said, what):
        wanted = spoken(END + (" Экран: " + " ".join(self.printed) if self.printed else ""))
        expect(what, said, wanted)
        self.state = None


def said_before(speech, words):
    """Orca's other words before the last notification include these, in order."""
    rest = iter(speech.between)
    if not all(word in rest for word in words):
        raise Failure("before the notification Orca said %r, expected %r among it"
                      % (speech.between, words))


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def click_button(app_pid, caption):
    """A mouse click on the middle of the program's button, found through AT-SPI."""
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
    button = None
    for k in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(k)
        if app is not None and app.get_process_id() == app_pid:
            button = find(app)
    if button is None:
        raise Failure("no button %r in the program's window" % caption)
    box = button.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def flat_review_cells(speech, i, a):
    """Orca's flat review, a line at a time upwards from the focus (keypad
    Home, Orca's "previous line") up to the cells' names "I: A:": a line on the
    way reads the cells' values."""
    lines = []
    for _ in range(30):
        key("KP_Home")
        lines.append(speech.next())
        if lines[-1] == "I: A:":
            break
    else:
        raise Failure("Orca's flat review did not come to the cells' names: %r" % lines)
    values = "%s %s" % (i, a)
    if values not in lines:
        raise Failure("Orca's flat review read %r, without the cells' values %r" % (lines, values))
    print("  %-24s %s" % ("flat review, cells:", values))


def spoken_length(text, scratch):
    """How long espeak-ng takes to say the text at its default Russian voice."""
    subprocess.run(["espeak-ng", "-v", "ru", "-w", scratch, text], check=True)
    with wave.open(scratch) as sound:
        return sound.getnframes() / sound.getframerate()


def numbers_until_end(speech, steps, what):
    """The numbers an automatic run says as it prints them, up to its end,
    which names no numbers again."""
    while True:
        said = speech.notification()
        if said.startswith(END):
            expect(what, said, END)
            return
        match = number_printed(said)
        if not match:
            raise Failure("%s: Orca said %r, expected a number printed" % (what, said))
        steps.printed.append(match.group(1))
        print("  %-24s %s" % ("number printed:", said))


def first_number(speech, steps, what):
    said = speech.notification()
    match = number_printed(said)
    if not match:
        raise Failure("%s: Orca said %r, expected the number printed" % (what, said))
    steps.printed.append(match.group(1))
    print("  %-24s %s" % (what + ":", said))


# The phases of the openings. Each drives the program from where the last
# left it up to the end of a run, and reads what Orca says up to the closing
# line; the focus words after it are checked by the row.

def by_hand_to_the_end(session):
    speech = session.speech
    key("space")
    steps = Steps(speech)
    steps.check(speech.notification(), "Start")
    said_before(speech, [echo("space"), push_button("Next")])
    for press in range(1, 31):
        key("space")
        steps.check(speech.notification(), "Next %d" % press)
        if press == 1:
            flat_review_cells(speech, steps.i, steps.a)
    key("space")
    steps.end(speech.notification(), "Next 31 (end)")


def automatic_to_the_end(session, begin):
    speech = session.speech
    speech.catch_up()
    first = len(speech.spoken)
    began = time.monotonic()
    begin()
    steps = Steps(speech)
    numbers_until_end(speech, steps, "end by itself")
    lasted = time.monotonic() - began
    if len(steps.printed) != 10:
        raise Failure("the run said %d numbers: %r" % (len(steps.printed), steps.printed))
    given = speech.spoken[first:speech.read]
    scratch = os.path.join(session.home, "spoken.wav")
    lengths = {line: spoken_length(line, scratch) for line in set(given)}
    announced = sum(lengths[line] for line in given if line.startswith("notification "))
    everything = sum(lengths[line] for line in given)
    print("  %-24s %.2f s announced, %.2f s with Orca's own words, in a run of %.2f s"
          % ("spoken:", announced, everything, lasted))
    # What the window announces keeps pace with the run; with the words Orca
    # adds as the focus moves on at the start, the closing line is still heard
    # within a few seconds of the end.
    if announced > lasted:
        raise Failure("the window announced %.2f s of speech in a run of %.2f s"
                      % (announced, lasted))
    if everything > lasted + END_HEARD_WITHIN:
        raise Failure("Orca was given %.2f s of speech in a run of %.2f s"
                      % (everything, lasted))


def f9_to_the_end(session):
    automatic_to_the_end(session, lambda: key("F9"))


def auto_clicked_to_the_end(session):
    automatic_to_the_end(session, lambda: click_button(session.app.pid, "Auto"))


def f9_paused_resumed_ctrl_f2(session):
    speech = session.speech
    key("F9")
    steps = Steps(speech)
    first_number(speech, steps, "first number")
    key("Pause")
    said = speech.notification()
    while number_printed(said):
        said = speech.notification()
    expect("Pause", said, spoken("Пауза"))
    speech.silent_for(QUIET)
    key("F9")
    expect("F9 (resume)", speech.notification(), spoken("Продолжение"))
    first_number(speech, steps, "next number")
    key("ctrl+F2")
    numbers_until_end(speech, steps, "Ctrl+F2")


def f9_space_on_stop(session):
    speech = session.speech
    key("F9")
    steps = Steps(speech)
    first_number(speech, steps, "first number")
    # F9 disabled the focused Start; the focus went on to Stop.
    if push_button("Stop") not in speech.between:
        raise Failure("after F9 Orca said %r, not that the focus is on Stop" % speech.between)
    key("space")
    numbers_until_end(speech, steps, "Space on Stop")


def by_hand_ctrl_f2(session):
    speech = session.speech
    key("space")
    steps = Steps(speech)
    steps.check(speech.notification(), "Start")
    key("space")
    steps.check(speech.notification(), "Next 1")
    key("ctrl+F2")
    steps.end(speech.notification(), "Ctrl+F2")


# What is pressed first and where the focus is then, how each run ends, and
# where the focus must be after each end: rows of (name, [(phase, focus)]),
# each row in a freshly started program, whose focus is on Start as it opens.
OPENINGS = [
    ("F9 on a fresh window, the run ends by itself",
     [(f9_to_the_end, "Start")]),
    ("Auto clicked on a fresh window, the run ends by itself",
     [(auto_clicked_to_the_end, "Auto")]),
    ("Space on Start and on Next to the end, then F9, the run ends by itself",
     [(by_hand_to_the_end, "Start"), (f9_to_the_end, "Start")]),
    ("F9, Pause, F9 again, then Ctrl+F2",
     [(f9_paused_resumed_ctrl_f2, "Start")]),
    ("F9, then Space on Stop, where the focus went",
     [(f9_space_on_stop, "Start")]),
    ("Space on Start, Space on Next, then Ctrl+F2",
     [(by_hand_ctrl_f2, "Start")]),
]


def focus_words(line):
    return any(line == push_button(caption) for caption in CAPTIONS)


# Orca's echo of a key the check presses; on a loaded machine Orca may echo a
# key after it has spoken what the key made the program say.
KEY_ECHO = re.compile(r"(space|Tab|Pause|Control|F\d+|KP_\w+) ?")


def end_heard_first(session, phase_began, focus):
    """The closing line, just read, came before any words about the focus,
    and the focus words after it name the button the row expects; prints how
    soon after the program announced it Orca spoke it."""
    speech = session.speech
    spoken_at = speech.last_time()
    # The program announces the end in the step that puts the closing line
    # on the screen.
    announced_at = session.bus.shown(END, phase_began)
    ahead = [line for line in speech.between if focus_words(line)]
    if ahead and WORDS["in order"]:
        raise Failure("before the closing line Orca said %r about the focus" % speech.between)
    if ahead:
        expect("the focus, said first", ahead[-1], push_button(focus))
    else:
        after = speech.next()
        while KEY_ECHO.fullmatch(after):
            after = speech.next()
        expect("then the focus", after, push_button(focus))
    if spoken_at and announced_at:
        delay = "%.2f s" % (spoken_at - announced_at)
    else:
        delay = "unknown (%s)" % ("no time in Orca's log" if not spoken_at else "not seen on the bus")
    print("  %-24s %s after the program announced it" % ("closing line spoken:", delay))
    speech.silent_for(QUIET)
    return spoken_at - announced_at if spoken_at and announced_at else None


def open_window(session, project1):
    speech = session.speech
    speech.catch_up()
    session.app = start([project1], session.env, session.output)
    found = subprocess.run(["timeout", str(int(DEADLINE)), "xdotool", "search", "--sync",
                            "--onlyvisible", "--pid", str(session.app.pid)],
                           env=session.env, capture_output=True, text=True)
    windows = found.stdout.split()
    if not windows:
        raise Failure("Project1's window did not appear")
    # There is no window manager: give the window the focus as one would.
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)
    print("The window opens:")
    speech.until(frame(TITLE))
    print("  %-24s %s" % ("title:", frame(TITLE)))
    expect("focus", speech.next(), push_button("Start"))
    expect("task line", speech.notification(), TASK)


def close_window(session):
    stop(session.app)
    session.app = None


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


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ or "DISPLAY" not in os.environ:
        print("run under xvfb-run and dbus-run-session", file=sys.stderr)
        return 2
    project1 = os.path.abspath(sys.argv[1])
    global WORDS
    version = re.search(r"\d+\.\d+", subprocess.run(["orca", "--version"], capture_output=True,
                                                      text=True).stdout)
    WORDS = orca_words(version.group(0) if version else "43")

    home = tempfile.mkdtemp(prefix="follow-with-orca-")
    env = dict(os.environ, HOME=home, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8",
               XDG_RUNTIME_DIR=os.path.join(home, "run"),
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               GSETTINGS_BACKEND="memory")
    for key_ in ("QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
        env.pop(key_, None)
    speechd_dir = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
    for d in (env["XDG_RUNTIME_DIR"], os.path.join(speechd_dir, "modules"), env["XDG_DATA_HOME"],
              env["XDG_CACHE_HOME"], os.path.join(home, "speechd-logs")):
        os.makedirs(d, mode=0o700, exist_ok=True)
    shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(speechd_dir, "modules"))
    with open(os.path.join(speechd_dir, "speechd.conf"), "w", encoding="utf-8") as f:
        f.write(SPEECHD_CONF.format(logs=os.path.join(home, "speechd-logs")))
    speechd_socket = os.path.join(env["XDG_RUNTIME_DIR"], "speechd.sock")
    env["SPEECHD_ADDRESS"] = "unix_socket:" + speechd_socket
    log = os.path.join(home, "orca.log")

    session = Session(home, env, log, speechd_socket)
    speechd = orca = None
    session.output = open(os.path.join(home, "processes.out"), "w", encoding="utf-8")
    status = 1
    delays = []
    try:
        speechd = start(["speech-dispatcher", "-s", "-t", "0", "-C", speechd_dir, "-S", speechd_socket],
                        env, session.output)
        wait_until("speech-dispatcher's socket", lambda: os.path.exists(speechd_socket))
        orca = start(["/usr/bin/python3", "-c", ORCA_FOR_CHECK, log], env, session.output)
        session.speech.until("Screen reader on.")
        wait_until("Orca to start listening",
                   lambda: any(line in open(log, encoding="utf-8").read() for line in LISTENING))
        session.bus.start(a11y_bus_address(env), env)

        for name, phases in OPENINGS:
            print("Opening: %s" % name)
            open_window(session, project1)
            for phase, focus in phases:
                began = time.time()
                phase(session)
                delays.append(end_heard_first(session, began, focus))
            close_window(session)
        known = [d for d in delays if d is not None]
        if known:
            print("closing line spoken %.2f s (median) and at most %.2f s after the program announced it"
                  % (sorted(known)[len(known) // 2], max(known)))
        status = 0
        print("PASS: Orca spoke every step, and every end first")
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print("FAIL:", error)
        print("Orca's last words:")
        for line in session.speech.spoken[-12:]:
            print("   ", line)
        session.diagnose()
    finally:
        close_window(session)
        session.bus.stop()
        for process in (orca, speechd):
            stop(process)
        session.output.close()
        if status == 0 and not os.environ.get("KEEP_ORCA_LOG"):
            shutil.rmtree(home, ignore_errors=True)
        else:
            print("Orca's debug log:", log)
    return status


if __name__ == "__main__":
    sys.exit(main())
