#!/usr/bin/python3
"""A blind learner's runs of the lesson's web page, followed with Orca.

Serves a copy of the site on 127.0.0.1 and opens it in Firefox ESR and in
Chromium, each with a fresh profile, on the X server the caller runs
(xvfb-run) and with the same Orca, speech-dispatcher and AT-SPI bus as the
desktop check (orca_session.py). The keyboard alone drives the page, as a learner who
cannot see it would: Tab up to the page's screen-reader button and Space on
it (which must not reach the program), Tab on to Start (Orca must name it),
round the window's controls by Tab back to Start and a step back by
Shift+Tab (Orca must name a control at each press), Space on Start and on Next to the end of a manual run, then F9 and an
automatic run to its own end. After each key or timer step the check reads
what Orca said from its debug log: every step's announcement of the manual
run (the same words as the desktop window's, read from the page's live
region), every number of the automatic run as it is printed, and at each end
the closing line. What Orca said at the end of each run, and how soon after
the page announced the end, is printed. Where the page does not let the
learner on by those keys, the check says so, goes on by Orca's own keys (B,
next button, in browse mode) or the program's (F8, the step key, which needs
no focus), and fails at the end.

A browser's accessibility is switched on as a desktop with a screen reader
running has it: Chromium told so by its flag, Firefox by GNOME's variable.

Usage: web_with_orca.py SITE [firefox|chromium ...]
  SITE is the built site's folder (the one holding index.html).
"""

import os
import re
import shutil
import subprocess
import sys
import time

from orca_session import (END, LESSON, QUIET, RUN, SPOKEN, TITLE, Failure, Session, Steps, expect, key,
                          outside_session, pattern, said_alone, start, stop, wait_until)

# The page's own words, beside the window's.
SCREEN_READER_BUTTON = LESSON["screenReaderButton"]
TABS_TO_REACH = 12  # presses of Tab within which a control must be reached
# What Orca 43 says as the focus comes into the program's own keyboard input
# (Qt's text input, or its canvas) of the page.
PROGRAM_INPUT = ("entry.", "canvas.")
# What Orca says of a control that has no name.
NAMELESS = PROGRAM_INPUT + ("read only entry.", "push button.", "page tab.")
KEY_ECHO = re.compile(r"(tab|space|return|left shift|b|F\d+|Control_L) ?")

# The lesson's announcements, as the page puts them into its live region;
# Orca's own words (a key's echo, a button with its description, the page's
# loading) are told apart from them by these forms.
ANNOUNCEMENT = re.compile("|".join(pattern(text, capture=False)
                                   for text in [step["says"] for step in RUN] + list(SPOKEN.values())))

# A page that adds a line equal to the one before may mark it with a
# zero-width space so that Orca does not take it for a repeated event; the
# learner hears the same words.
INVISIBLE = "\u200b"


def heard(line):
    return line.replace(INVISIBLE, "")


def is_announcement(line):
    return ANNOUNCEMENT.fullmatch(heard(line)) is not None


def firefox(profile, url):
    os.makedirs(profile)
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
        for name, value in (("browser.shell.checkDefaultBrowser", "false"),
                            ("browser.startup.homepage_override.mstone", '"ignore"'),
                            ("browser.aboutwelcome.enabled", "false"),
                            ("datareporting.policy.dataSubmissionPolicyBypassNotification", "true"),
                            ("app.update.disabledForTesting", "true")):
            f.write("user_pref(%r, %s);\n" % (name, value))
    return (["firefox-esr", "--no-remote", "--new-instance", "--profile", profile, url],
            {"GNOME_ACCESSIBILITY": "1"}, "Mozilla Firefox")


def chromium(profile, url):
    command = ["chromium", "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
               "--disable-features=Translate", "--disable-background-networking",
               "--disable-component-update", "--force-renderer-accessibility", url]
    if os.getuid() == 0:
        command.insert(1, "--no-sandbox")
    return command, {}, "Chromium"


BROWSERS = {"firefox": firefox, "chromium": chromium}


class Server:
    """A copy of the site served on 127.0.0.1 by Python's own web server."""

    def __init__(self, site, home, output):
        self.root = os.path.join(home, "site")
        shutil.copytree(site, self.root)
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
            cwd=self.root, stdout=subprocess.PIPE, stderr=output, text=True, start_new_session=True)
        banner = self.process.stdout.readline()
        match = re.search(r"port (\d+)", banner)
        if not match:
            stop(self.process)
            raise Failure("the web server did not start: %r" % banner)
        self.url = "http://127.0.0.1:%s/" % match.group(1)

    def close(self):
        stop(self.process, grace=5)


def window_of(browser, env, name_ends):
    """The browser's top-level window, once it shows the lesson's title
    (the page sets it from the program's window as the program starts)."""
    def titled():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(browser.pid)],
                               env=env, capture_output=True, text=True)
        for window in found.stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", window], env=env,
                                  capture_output=True, text=True).stdout.strip()
            if name.startswith(TITLE) and name.endswith(name_ends):
                return window
        return None
    return wait_until("the browser to show the lesson's title", titled)


def until_quiet(speech):
    """What Orca says until it falls quiet for a while."""
    said = []
    while True:
        try:
            said.append(speech.next(QUIET))
        except Failure:
            return said


def said_within(speech, seconds):
    """What Orca says within the given time."""
    said = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            said.append(speech.next(max(0.1, end - time.monotonic())))
        except Failure:
            break
    return said


def tab_to(speech, wanted):
    """Tab until Orca says the focus is on `wanted`, or on the program's
    keyboard input (which keeps Tab for the program, so that Tab goes no
    further in the page): whether `wanted` was reached, and what Orca said."""
    said = []
    silent = 0
    for _ in range(TABS_TO_REACH):
        key("Tab")
        now = said_within(speech, QUIET)
        said += now
        if wanted in said:
            return True, said
        if any(line in PROGRAM_INPUT for line in said):
            return False, said
        # Only the key's echo, again and again: the program has the keyboard.
        silent = silent + 1 if all(KEY_ECHO.fullmatch(line) for line in now) else 0
        if silent == 3:
            return False, said
    return False, said


def unnamed(said):
    """Whether Orca named no control: only the key's echo, or a control
    without its name."""
    return all(KEY_ECHO.fullmatch(line) for line in said) or any(line in NAMELESS for line in said)


def round_by_tab(speech, start_button):
    """Tab from Start round the window's controls and back to Start, then
    Shift+Tab: what Orca said at each press, and the presses at which it
    named nothing (only the key's echo, or the program's keyboard input)."""
    presses = []
    silent = []
    for keys in ["Tab"] * TABS_TO_REACH + ["shift+Tab"]:
        key(keys)
        now = said_within(speech, QUIET)
        presses.append((keys, now))
        if unnamed(now):
            silent.append(len(presses))
        if keys == "Tab" and start_button in now:
            key("shift+Tab")
            now = said_within(speech, QUIET)
            presses.append(("shift+Tab", now))
            if unnamed(now):
                silent.append(len(presses))
            key("Tab")
            now = said_within(speech, QUIET)
            presses.append(("Tab", now))
            return presses, silent, start_button in now
    return presses, silent, False


def button_by_browse_mode(speech, opened, wanted):
    """Orca's own way to a button of a page: browse mode (Orca+A, when Orca
    said last, since the page opened at `opened` in its speech, that it is
    in focus mode) and B, next button."""
    said = said_within(speech, 0.1)
    modes = [line for line in speech.spoken[opened:] if line in ("Focus mode", "Browse mode")]
    if modes and modes[-1] == "Focus mode":
        key("Insert+a")
        said += said_within(speech, QUIET)
    for _ in range(TABS_TO_REACH):
        key("b")
        said += said_within(speech, QUIET)
        if wanted in said:
            return said
    raise Failure("Orca's B did not come to %r either; it said %r" % (wanted, said))


def announcement(speech):
    return heard(speech.first(is_announcement))


def after_the_end(session, phase_began):
    """What Orca says after the closing line until it falls quiet, and how
    soon after the page announced the end it spoke it."""
    speech = session.speech
    spoken_at = speech.last_time()
    announced_at = session.bus.shown(END, phase_began)
    rest = until_quiet(speech)
    print("  %-24s %s" % ("then Orca said:", " | ".join(rest) or "nothing"))
    if spoken_at and announced_at:
        print("  %-24s %.2f s after the page announced it" % ("closing line spoken:", spoken_at - announced_at))
    else:
        print("  %-24s unknown (%s)" % ("closing line spoken:", "no time in Orca's log" if not spoken_at
                                        else "the browser's insertion not seen on the bus"))
    if any(is_announcement(line) for line in rest):
        raise Failure("after the closing line Orca said %r" % rest)


def manual_run(session, words, step_key):
    speech = session.speech
    key(step_key)
    steps = Steps(speech, words)
    steps.check(announcement(speech), "Start")
    for press in range(1, len(RUN)):
        key(step_key)
        steps.check(announcement(speech), "Next %d" % press)


def automatic_run(session, words, step_key):
    speech = session.speech
    key("F9")
    printed = []
    while True:
        said = announcement(speech)
        if said.startswith(END):
            expect("end by itself", said, words.spoken(said_alone("endOfAutomaticRun")))
            break
        if not words.number_printed(said):
            raise Failure("in the automatic run Orca said %r, expected a number printed" % said)
        printed.append(said)
    print("  %-24s %s" % ("numbers printed:", " ".join(printed)))
    if len(printed) != RUN[-1]["printed"]:
        raise Failure("the run said %d numbers: %r" % (len(printed), printed))


RUNS = [
    ("a manual run to the end", manual_run),
    ("F9, the run ends by itself", automatic_run),
]


def follow(session, server, name, faults):
    """One browser: the page opened, the screen-reader button reached by Tab
    and pressed by Space, Start reached by Tab, and each run to its end.
    Where the page does not let the learner on, the fault is noted and the
    check goes on the way Orca's own keys allow, so that one run of the
    check shows every fault."""
    speech = session.speech
    speech.catch_up()
    opened = len(speech.spoken)
    command, extra_env, name_ends = BROWSERS[name](os.path.join(session.home, "profile-" + name), server.url)
    env = dict(session.env, **extra_env)
    print("In %s:" % name)
    session.app = start(command, env, session.output)
    window = window_of(session.app, env, name_ends)
    # There is no window manager: give the window the focus as one would.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    print("  %-24s %s" % ("the page opens:", " | ".join(until_quiet(speech))))
    words = session.words.for_live_region()

    def fault(text):
        faults.append("%s: %s" % (name, text))
        print("  FAULT: " + text)

    button = words.push_button(SCREEN_READER_BUTTON)
    reached, said = tab_to(speech, button)
    print("  %-24s %s" % ("Tab:", " | ".join(said)))
    if not reached:
        fault("Tab does not reach the screen-reader button (Orca said %r)" % said)
        print("  %-24s %s" % ("Orca's B instead:", " | ".join(button_by_browse_mode(speech, opened, button))))
    key("space")
    said = said_within(speech, QUIET)
    print("  %-24s %s" % ("Space on it:", " | ".join(said) or "nothing"))
    if any(is_announcement(line) for line in said):
        fault("Space on the screen-reader button also reached the program (Orca said %r)" % said)
        key("ctrl+F2")
        print("  %-24s %s" % ("Ctrl+F2 to stop it:", announcement(speech)))
        until_quiet(speech)
    start_button = words.push_button("Start")
    reached, said = tab_to(speech, start_button)
    print("  %-24s %s" % ("Tab to Start:", " | ".join(said)))
    # Space on Start and on Next; where Tab does not bring the learner to
    # Start, F8 (the step key of Pascal IDEs), which needs no focus.
    step_key = "space"
    if not reached:
        fault("Tab does not bring Orca to Start (Orca said %r)" % said)
        step_key = "F8"
    else:
        presses, silent, back = round_by_tab(speech, start_button)
        for number, (keys, now) in enumerate(presses, 1):
            print("  %-24s %s" % ("%s (%d):" % (keys, number), " | ".join(now) or "nothing"))
        if silent:
            fault("Orca named no control at presses %r of Tab round the window" % silent)
        if not back:
            fault("Tab did not come round the window's controls back to Start")
    for run_name, run in RUNS:
        print(" %s, by %s:" % (run_name, step_key if run is manual_run else "F9"))
        began = time.time()
        run(session, words, step_key)
        after_the_end(session, began)
    stop(session.app)
    session.app = None


def main():
    if len(sys.argv) < 2 or any(name not in BROWSERS for name in sys.argv[2:]):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    if outside_session():
        return 2
    site = os.path.abspath(sys.argv[1])
    if not os.path.exists(os.path.join(site, "index.html")):
        print("no index.html in %s: build the site first (make web)" % site, file=sys.stderr)
        return 2
    session = Session("web-with-orca-")
    server = None
    passed = False
    try:
        server = Server(site, session.home, session.output)
        session.start()
        faults = []
        for name in sys.argv[2:] or list(BROWSERS):
            follow(session, server, name, faults)
        if faults:
            print("FAIL: the page does not let a learner follow it by keys alone:")
            for line in faults:
                print("  " + line)
        else:
            passed = True
            print("PASS: Orca spoke every step of the page, and every end")
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print("FAIL:", error)
        session.diagnose()
    finally:
        if server:
            server.close()
        session.close(passed)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
