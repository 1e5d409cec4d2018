#!/usr/bin/python3
"""A blind learner's run of the lesson window, followed with Orca.

Runs Debian's Orca against Project1 as a learner would have it: its own D-Bus
session (the caller starts it, with dbus-run-session, on an X server from
xvfb-run), the AT-SPI bus Orca starts through it, speech-dispatcher speaking
with espeak-ng into ALSA's null device. The keyboard alone drives a whole
manual run, a whole automatic run to its own end and part of another (Pause,
resume, Stop); after each key or timer step the check reads what Orca said
from its debug log and compares it with what the step must say. By hand: what
changed (the variable and its value, the number printed) and then the line
and its statement, and at the end the closing line with all numbers printed;
once, Orca's flat review must find the values the cells show. In an automatic
run: each number as it is printed, and the closing line; and all that Orca was
given to say from Auto to the end, spoken by espeak-ng at its default Russian
voice (the voice Orca reads a Russian desktop with), must take no longer than
the run itself, so that the speech keeps pace with the window. That length is
measured from the texts, not from the sound: Orca runs here under C.UTF-8, so
that its own words are the English ones this check matches, and speaks them
into a null device that plays faster than real time.

Usage: follow_with_orca.py PROJECT1
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

DEADLINE = 90.0  # seconds for anything to happen on a loaded machine
QUIET = 3.0      # seconds in which a paused or stopped run must say nothing
END_HEARD_WITHIN = 5.0  # seconds after an automatic run's end

TITLE = "Циклы со счетчиком. Случайные числа."
TASK = "Задание: вывести на экран 10 случайных чисел от 0 до 99."
LOOP = "i = {i}. Строка 6: for i := 1 to 10 do"
DRAW = r"a = (\d{1,2})\. Строка 8: a := random\(100\)"
PRINT = "Экран: {a}. прочитано a = {a}. Строка 9: write(a:3)"
END = "Программа закончена..."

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
# adds after a text that ends in a letter or a digit.
ORCA_WORDS = {
    43: {"frame": "{} frame", "button": "{} push button.", "key": "{} ", "stop": "."},
    48: {"frame": "{} frame", "button": "{} button.", "key": "{}", "stop": ""},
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


class Speech:
    """What Orca said, read from its debug log in order."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:\[?\{.*\}\]?)?$")

    def __init__(self, log):
        self.log = log
        self.spoken = []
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
            if self.spoken and self.spoken[-1] == "notification" and self.role_pending:
                self.spoken[-1] += " " + match.group(1)
                self.role_pending = False
                continue
            self.spoken.append(match.group(1))
            self.role_pending = match.group(1) == "notification"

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

    def ticks_until(self, answer):
        """Checks the timer's steps spoken until the answer to a key; returns it.
        Steps already under way when the key is pressed may be spoken first."""
        while True:
            said = self.speech.notification()
            if answer(said):
                return said
            self.check(said, "tick")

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


def begin_run(speech, button, focus_then):
    """Space on the focused button begins a run: its first step is spoken after
    the key's echo and the focus's move to the next button."""
    key("space")
    steps = Steps(speech)
    steps.check(speech.notification(), button)
    said_before(speech, [echo("space"), push_button(focus_then)])
    return steps


def manual_run(speech):
    print("A manual run, Space on Start, then on Next until the end:")
    steps = begin_run(speech, "Start", "Next")
    for press in range(1, 31):
        key("space")
        steps.check(speech.notification(), "Next %d" % press)
        if press == 1:
            flat_review_cells(speech, steps.i, steps.a)
    key("space")
    steps.end(speech.notification(), "Next 31 (end)")
    said_before(speech, [echo("space"), push_button("Auto")])
    speech.silent_for(QUIET)


def spoken_length(text, scratch):
    """How long espeak-ng takes to say the text at its default Russian voice."""
    subprocess.run(["espeak-ng", "-v", "ru", "-w", scratch, text], check=True)
    with wave.open(scratch) as sound:
        return sound.getnframes() / sound.getframerate()


def numbers_until_end(speech, steps, what):
    """The numbers an automatic run says as it prints them, up to its end,
    which names no numbers again; returns the end."""
    while True:
        said = speech.notification()
        if said.startswith(END):
            expect(what, said, END)
            return said
        match = number_printed(said)
        if not match:
            raise Failure("%s: Orca said %r, expected a number printed" % (what, said))
        steps.printed.append(match.group(1))
        print("  %-24s %s" % ("number printed:", said))


def whole_automatic_run(speech, scratch):
    print("A whole automatic run from Auto (F9) to its own end:")
    speech.catch_up()
    first = len(speech.spoken)
    began = time.monotonic()
    key("F9")
    steps = Steps(speech)
    numbers_until_end(speech, steps, "end by itself")
    lasted = time.monotonic() - began
    if len(steps.printed) != 10:
        raise Failure("the run said %d numbers: %r" % (len(steps.printed), steps.printed))
    given = speech.spoken[first:speech.read]
    lengths = {line: spoken_length(line, scratch) for line in set(given)}
    for line, length in sorted(lengths.items(), key=lambda item: -item[1]):
        print("    %5.2f s  %s" % (length, line))
    announced = sum(lengths[line] for line in given if line.startswith("notification "))
    everything = sum(lengths[line] for line in given)
    print("  %-24s %.2f s announced, %.2f s with Orca's own words, in a run of %.2f s"
          % ("spoken:", announced, everything, lasted))
    # What the window announces keeps pace with the run; with the words Orca
    # adds as the focus moves on at the start and the end, the closing line is
    # still heard within a few seconds of the end.
    if announced > lasted:
        raise Failure("the window announced %.2f s of speech in a run of %.2f s"
                      % (announced, lasted))
    if everything > lasted + END_HEARD_WITHIN:
        raise Failure("Orca was given %.2f s of speech in a run of %.2f s"
                      % (everything, lasted))
    speech.silent_for(QUIET)


def automatic_run(speech):
    print("An automatic run from Auto (F9), paused (Pause), resumed (F9), stopped (Ctrl+F2):")
    key("F9")
    steps = Steps(speech)
    said = speech.notification()
    if not number_printed(said):
        raise Failure("first number: Orca said %r, expected the number printed" % said)
    steps.printed.append(said)
    print("  %-24s %s" % ("first number:", said))
    key("Pause")
    said = speech.notification()
    while number_printed(said):
        said = speech.notification()
    expect("Pause", said, spoken("Пауза"))
    speech.silent_for(QUIET)
    key("F9")
    expect("F9 (resume)", speech.notification(), spoken("Продолжение"))
    said = speech.notification()
    if not number_printed(said):
        raise Failure("after resuming: Orca said %r, expected the next number" % said)
    print("  %-24s %s" % ("next number:", said))
    key("ctrl+F2")
    numbers_until_end(speech, steps, "Stop")
    speech.silent_for(QUIET)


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
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "speechd.sock")
    env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
    log = os.path.join(home, "orca.log")

    speechd = orca = app = None
    output = open(os.path.join(home, "processes.out"), "w", encoding="utf-8")
    speech = Speech(log)
    status = 1
    try:
        speechd = start(["speech-dispatcher", "-s", "-t", "0", "-C", speechd_dir, "-S", socket],
                        env, output)
        wait_until("speech-dispatcher's socket", lambda: os.path.exists(socket))
        orca = start(["/usr/bin/python3", "-c", ORCA_FOR_CHECK, log], env, output)
        speech.until("Screen reader on.")
        wait_until("Orca to start listening",
                   lambda: any(line in open(log, encoding="utf-8").read() for line in LISTENING))

        app = start([project1], env, output)
        found = subprocess.run(["timeout", str(int(DEADLINE)), "xdotool", "search", "--sync",
                                "--onlyvisible", "--pid", str(app.pid)],
                               env=env, capture_output=True, text=True)
        windows = found.stdout.split()
        if not windows:
            raise Failure("Project1's window did not appear")
        # There is no window manager: give the window the focus as one would.
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)

        print("The window opens:")
        expect("title", speech.next(), frame(TITLE))
        expect("focus", speech.next(), push_button("Start"))
        expect("task line", speech.notification(), TASK)

        manual_run(speech)
        whole_automatic_run(speech, os.path.join(home, "spoken.wav"))
        automatic_run(speech)
        status = 0
        print("PASS: Orca spoke every step")
    except (Failure, subprocess.CalledProcessError) as error:
        print("FAIL:", error)
        print("Orca's last words:")
        for line in speech.spoken[-12:]:
            print("   ", line)
    finally:
        for process in (app, orca, speechd):
            stop(process)
        output.close()
        if status == 0 and not os.environ.get("KEEP_ORCA_LOG"):
            shutil.rmtree(home, ignore_errors=True)
        else:
            print("Orca's debug log:", log)
    return status


if __name__ == "__main__":
    sys.exit(main())
