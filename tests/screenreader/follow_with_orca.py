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
bus (which a passive monitor records) and from Orca's log, and it must be at
most 2 s more than Orca was behind on the announcement before it (from the
program's notification named on the bus to Orca speaking it): on a loaded
machine Orca falls behind every step alike (12.8 s at a load of 40 on 8
cores), and what the end must not add is its own wait, behind Orca's words
about the focus or a tooltip.

When Orca stays silent, the check says what it waited on: Orca's last log
lines, whether speech-dispatcher and its module still answer, what the program
sent on the AT-SPI bus since Orca last spoke and which calls to it are still
unanswered, the state of every process of the session, and the load.

Usage: follow_with_orca.py PROJECT1
"""

import os
import re
import subprocess
import sys
import time
import wave

from orca_session import (CAPTIONS, DEADLINE, END, QUIET, RUN, TASK, TITLE, Failure, Session, Steps,
                          expect, key, outside_session, program_button, said_alone, start, stop)

END_HEARD_WITHIN = 5.0  # seconds after an automatic run's end, for all Orca was given
END_HEARD_AFTER = 2.0   # seconds after the end that announced it, for the closing line
WORDS = None  # Orca's words, for the version the session runs


def said_before(speech, words):
    """Orca's other words before the last notification include these, in order."""
    rest = iter(speech.between)
    if not all(word in rest for word in words):
        raise Failure("before the notification Orca said %r, expected %r among it"
                      % (speech.between, words))


def click_button(app_pid, caption):
    """A mouse click on the middle of the program's button, found through AT-SPI."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    button = program_button(app_pid, caption)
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
            expect(what, said, WORDS.spoken(said_alone("endOfAutomaticRun")))
            return
        match = WORDS.number_printed(said)
        if not match:
            raise Failure("%s: Orca said %r, expected a number printed" % (what, said))
        steps.printed.append(match.group(1))
        print("  %-24s %s" % ("number printed:", said))


def first_number(speech, steps, what):
    said = speech.notification()
    match = WORDS.number_printed(said)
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
    steps = Steps(speech, WORDS)
    steps.check(speech.notification(), "Start")
    said_before(speech, [WORDS.echo("space"), WORDS.push_button("Next")])
    for press in range(1, len(RUN)):
        key("space")
        steps.check(speech.notification(), "Next %d" % press)
        if press == 1:
            flat_review_cells(speech, steps.i, steps.a)


def automatic_to_the_end(session, begin):
    speech = session.speech
    speech.catch_up()
    first = len(speech.spoken)
    began = time.monotonic()
    begin()
    steps = Steps(speech, WORDS)
    numbers_until_end(speech, steps, "end by itself")
    lasted = time.monotonic() - began
    if len(steps.printed) != RUN[-1]["printed"]:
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
    steps = Steps(speech, WORDS)
    first_number(speech, steps, "first number")
    key("Pause")
    said = speech.notification()
    while WORDS.number_printed(said):
        said = speech.notification()
    expect("Pause", said, WORDS.spoken(said_alone("paused")))
    speech.silent_for(QUIET)
    key("F9")
    expect("F9 (resume)", speech.notification(), WORDS.spoken(said_alone("resumed")))
    first_number(speech, steps, "next number")
    key("ctrl+F2")
    numbers_until_end(speech, steps, "Ctrl+F2")


def f9_space_on_stop(session):
    speech = session.speech
    key("F9")
    steps = Steps(speech, WORDS)
    first_number(speech, steps, "first number")
    # F9 disabled the focused Start; the focus went on to Stop.
    if WORDS.push_button("Stop") not in speech.between:
        raise Failure("after F9 Orca said %r, not that the focus is on Stop" % speech.between)
    key("space")
    numbers_until_end(speech, steps, "Space on Stop")


def by_hand_ctrl_f2(session):
    speech = session.speech
    key("space")
    steps = Steps(speech, WORDS)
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
    return any(line == WORDS.push_button(caption) for caption in CAPTIONS)


# Orca's echo of a key the check presses; on a loaded machine Orca may echo a
# key after it has spoken what the key made the program say.
KEY_ECHO = re.compile(r"(space|Tab|Pause|Control|F\d+|KP_\w+) ?")


def orca_behind(session, phase_began, end_index, announced_at):
    """How far behind Orca was on the program's announcement before the end
    (from its notification named on the bus to Orca speaking it), and what
    that was; None where it is not known."""
    speech = session.speech
    announced = session.bus.announced(phase_began)
    if len(announced) < 2:
        return None
    # The end's own announcement is the one nearest the closing line.
    own = min(range(len(announced)), key=lambda k: abs(announced[k] - announced_at))
    if own == 0:
        return None
    for k in range(end_index - 1, -1, -1):
        said_at = speech.times[k]
        if said_at is None or said_at < phase_began:
            return None
        if speech.spoken[k].startswith("notification "):
            return said_at - announced[own - 1], speech.spoken[k][len("notification "):]
    return None


def end_heard_first(session, phase_began, focus):
    """The closing line, just read, came before any words about the focus,
    and the focus words after it name the button the row expects; prints how
    soon after the program announced it Orca spoke it, and fails if that is
    over END_HEARD_AFTER more than Orca was behind just before (Orca's own
    lag on a loaded machine, which the end shares with every step)."""
    speech = session.speech
    spoken_at = speech.last_time()
    end_index = speech.read - 1
    # The program announces the end in the step that puts the closing line
    # on the screen.
    announced_at = session.bus.shown(END, phase_began)
    ahead = [line for line in speech.between if focus_words(line)]
    if ahead and WORDS.in_order:
        raise Failure("before the closing line Orca said %r about the focus" % speech.between)
    if ahead:
        expect("the focus, said first", ahead[-1], WORDS.push_button(focus))
    else:
        after = speech.next()
        while KEY_ECHO.fullmatch(after):
            after = speech.next()
        expect("then the focus", after, WORDS.push_button(focus))
    if not spoken_at or not announced_at:
        raise Failure("how soon the closing line was spoken is not known (%s)"
                      % ("no time in Orca's log" if not spoken_at else "not seen on the bus"))
    delay = spoken_at - announced_at
    behind = orca_behind(session, phase_began, end_index, announced_at)
    print("  %-24s %.2f s after the program announced it%s"
          % ("closing line spoken:", delay,
             ", Orca %.2f s behind on %r before it" % behind if behind else ""))
    if delay - max(behind[0] if behind else 0, 0) > END_HEARD_AFTER:
        raise Failure("the closing line was spoken %.2f s after the end, over %.1f s more than Orca "
                      "was behind before it (%s)" % (delay, END_HEARD_AFTER, behind))
    speech.silent_for(QUIET)
    return delay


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
    speech.until(WORDS.frame(TITLE))
    print("  %-24s %s" % ("title:", WORDS.frame(TITLE)))
    expect("focus", speech.next(), WORDS.push_button("Start"))
    expect("task line", speech.notification(), TASK)


def close_window(session):
    stop(session.app)
    session.app = None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if outside_session():
        return 2
    project1 = os.path.abspath(sys.argv[1])
    global WORDS
    session = Session("follow-with-orca-")
    WORDS = session.words
    passed = False
    delays = []
    try:
        session.start()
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
        passed = True
        print("PASS: Orca spoke every step, and every end first")
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print("FAIL:", error)
        session.diagnose()
    finally:
        session.close(passed)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
