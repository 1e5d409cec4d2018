#!/usr/bin/python3
"""The learner's keys reach the lesson window whatever a slow screen reader
answers, and only the keys the screen reader keeps for itself are kept.

With a screen reader on, every key pressed in the window is first offered to
the screen reader over AT-SPI, which may keep it (its own commands, such as
Orca's keypad keys for reviewing the screen) or let it through; the window
waits a short time for the answer and then takes the key anyway. A screen
reader on a busy machine answers late. This check plays that screen reader:
a listener on the AT-SPI bus that answers each key after a delay of its row's
choosing and keeps the keys its row names, with the real at-spi2 registry
between it and Project1 (xvfb-run and dbus-run-session give the X server and
the D-Bus session). Each row types its keys on the Start button of a freshly
started window and says whether Space must press Start: then the Next button
must become enabled; where the screen reader keeps Space, it must stay
disabled, and the listener must have been offered every key, in the order
typed. A kept key that the screen reader answered too late goes to the window
anyway, so a row that wants Space kept is judged only where a passive monitor
of the AT-SPI bus saw the answer come back well within the window's wait.

Usage: keys_with_slow_reader.py PROJECT1
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from orca_session import (DEADLINE, Bus, Failure, a11y_bus_address, outside_session,  # noqa: E402
                           program_button)

JUDGED_WITHIN = 0.05  # seconds, half the window's wait for an answer

KP_HOME_THEN_SPACE = ["keydown", "KP_Home", "sleep", "0.06", "keyup", "KP_Home", "sleep", "0.05",
                      "keydown", "space", "sleep", "0.005", "keyup", "space"]
SPACE = ["keydown", "space", "sleep", "0.005", "keyup", "space"]

# name, xdotool's keys, the screen reader's answer to a key (seconds before
# it answers, whether it keeps the key), whether Start must be pressed.
ROWS = [
    ("a command key answered late, then Space", KP_HOME_THEN_SPACE,
     lambda name, pressed: (0.13 if name == "KP_Home" and pressed else 0.0, name == "KP_Home"), True),
    ("every key answered late", KP_HOME_THEN_SPACE,
     lambda name, pressed: (0.15, False), True),
    ("Space answered at once", SPACE,
     lambda name, pressed: (0.0, False), True),
    ("Space kept by the screen reader", SPACE,
     lambda name, pressed: (0.0, name == "space"), False),
]


def pump_until(condition, deadline=DEADLINE):
    """Runs the main loop, which answers the registry, until the condition holds."""
    context = GLib.MainContext.default()
    end = time.time() + deadline
    while not condition():
        if time.time() > end:
            return False
        GLib.timeout_add(20, lambda: False)
        context.iteration(True)
    return True


class SlowReader:
    """A keystroke listener that keeps or lets through each key after a delay."""

    def __init__(self):
        self.answer = lambda name, pressed: (0.0, False)
        self.heard = []
        self.keys = Atspi.DeviceListener.new(self._key)
        mask = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
        Atspi.register_keystroke_listener(self.keys, None, 0, mask,
                                          Atspi.KeyListenerSyncType.SYNCHRONOUS
                                          | Atspi.KeyListenerSyncType.CANCONSUME)
        # A screen reader follows the focus too; Qt's bridge offers keys only
        # once some such listener is registered.
        self.focus = Atspi.EventListener.new(lambda event: None)
        self.focus.register("object:state-changed:focused")

    def _key(self, event):
        pressed = event.type == Atspi.EventType.KEY_PRESSED_EVENT
        name = event.event_string
        delay, keep = self.answer(name, pressed)
        self.heard.append(("press " if pressed else "release ") + name)
        if delay:
            time.sleep(delay)
        return keep


def answer_delays(bus, since):
    """Seconds from each key the program offered after `since` to the
    registry's answer, as the bus's passive monitor saw them (None: no
    answer yet)."""
    offered, answered = [], {}
    for kind, at, serial, sender, destination, *rest in bus.messages():
        if kind == "mc" and rest[-1] == "NotifyListenersSync" and at >= since:
            offered.append(((sender, serial), at))
        elif kind == "mr":
            answered[(destination, rest[0])] = at
    return [answered[key] - at if key in answered else None for key, at in offered]


def has_state(node, state):
    return node is not None and node.get_state_set().contains(state)


def open_window(project1, env, out):
    app = subprocess.Popen([project1], env=env, stdout=out, stderr=subprocess.STDOUT)
    found = subprocess.run(["timeout", str(int(DEADLINE)), "xdotool", "search", "--sync", "--onlyvisible",
                            "--pid", str(app.pid)], capture_output=True, text=True)
    windows = found.stdout.split()
    if not windows:
        raise Failure("Project1's window did not appear")
    # There is no window manager: give the window the focus as one would.
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)
    if not pump_until(lambda: has_state(program_button(app.pid, "Start"), Atspi.StateType.FOCUSED)):
        raise Failure("the Start button did not get the focus")
    return app


def run_row(reader, bus, project1, env, out, keys, answer, presses):
    app = open_window(project1, env, out)
    try:
        nxt = program_button(app.pid, "Next")
        if has_state(nxt, Atspi.StateType.ENABLED):
            raise Failure("Next is enabled before Start is pressed")
        reader.heard = []
        reader.answer = answer
        began = time.time()
        typing = subprocess.Popen(["xdotool"] + keys)
        typed = ["%s %s" % ("press" if keys[k] == "keydown" else "release", keys[k + 1])
                 for k in range(len(keys)) if keys[k] in ("keydown", "keyup")]
        if not pump_until(lambda: typing.poll() is not None and len(reader.heard) >= len(typed)):
            raise Failure("the screen reader was offered %r of the keys %r" % (reader.heard, typed))
        if reader.heard != typed:
            raise Failure("the screen reader was offered %r, typed %r" % (reader.heard, typed))
        if presses:
            if not pump_until(lambda: has_state(nxt, Atspi.StateType.ENABLED)):
                raise Failure("Space did not press Start: Next stays disabled")
            print("  Start pressed, Next enabled")
        else:
            settle = time.time() + 1.0
            pump_until(lambda: time.time() > settle, 2.0)
            delays = answer_delays(bus, began)
            if not delays or delays[0] is None or delays[0] > JUDGED_WITHIN:
                print("  Space answered after %s: the window may take it, not judged"
                      % ("%.3f s" % delays[0] if delays and delays[0] is not None else "no answer seen"))
            elif has_state(nxt, Atspi.StateType.ENABLED):
                raise Failure("Space pressed Start, though the screen reader kept it (answered in %.3f s)"
                              % delays[0])
            else:
                print("  Start not pressed, Next disabled (Space answered in %.3f s)" % delays[0])
    finally:
        app.terminate()
        app.wait(30)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if outside_session():
        return 2
    project1 = os.path.abspath(sys.argv[1])
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
        env.pop(name, None)
    runtime = tempfile.TemporaryDirectory(prefix="keys-with-slow-reader-")
    env["XDG_RUNTIME_DIR"] = runtime.name
    subprocess.run(["xset", "r", "off"], check=True)
    # What a screen reader does first: tell the desktop that one is on.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                    "string:ScreenReaderEnabled", "variant:boolean:true"],
                   check=True, stdout=subprocess.DEVNULL)
    bus = Bus(runtime.name)
    bus.start(a11y_bus_address(env), env)
    reader = SlowReader()
    failed = []
    with tempfile.TemporaryFile("w+") as out:
        for name, keys, answer, presses in ROWS:
            print("Row: %s" % name)
            try:
                run_row(reader, bus, project1, env, out, keys, answer, presses)
            except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
                print("  FAIL:", error)
                failed.append(name)
        bus.stop()
        if failed:
            out.seek(0)
            print("Project1 said:")
            for line in out.read().splitlines()[-20:]:
                print("   ", line)
    runtime.cleanup()
    if failed:
        print("FAIL: %d of %d rows: %s" % (len(failed), len(ROWS), "; ".join(failed)))
        return 1
    print("PASS: every key the screen reader let through reached the window, and none it kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
