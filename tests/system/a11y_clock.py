#!/usr/bin/python3
"""What a screen reader finds of the clock, through the desktop's accessibility
bus (AT-SPI): the application Dialmere with a window named "Dialmere" whose
description holds the time, in it the caption as a label named the time shown
now, and at most two name changes in 70 seconds (a reader that spoke every
second's change would never be quiet).

Run on an X server inside a D-Bus session (tests/system/xsession.sh with
dbus-run-session); the clock's program folder is the first argument."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

WATCH_SECONDS = 70
MAX_NAME_CHANGES = 2


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def find(node, predicate, depth=0):
    if node is None or depth > 8:
        return None
    try:
        if predicate(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), predicate, depth + 1)
            if found is not None:
                return found
    except Exception:  # an object that went away while we looked
        return None
    return None


def describe(node, depth=0):
    try:
        text = "%s%s %r" % ("  " * depth, node.getRoleName(), node.name)
        for i in range(min(node.childCount, 20)):
            text += "\n" + describe(node.getChildAtIndex(i), depth + 1)
        return text
    except Exception as e:
        return "(%s)" % e


def clock_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Dialmere":
            return app
    return None


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def times_near_now():
    now = time.time()
    return {time.strftime("%H:%M:%S", time.localtime(now + d)) for d in (-2, -1, 0, 1)}


def tab_through(bin_dir, env, module, title):
    """Every control of `module` that takes the focus is reached with Tab alone."""
    program = subprocess.Popen([os.path.join(bin_dir, "modules", module)], env=env)
    try:
        app = wait_for(lambda: next((a for a in [pyatspi.Registry.getDesktop(0).getChildAtIndex(i)
                                                 for i in range(pyatspi.Registry.getDesktop(0)
                                                                .childCount)]
                                     if a is not None and a.name == module), None), 20)
        if app is None:
            fail("%s: no application on the accessibility bus" % module)
        window = wait_for(lambda: find(app, lambda n: n.name == title), 10)
        if window is None:
            fail("%s: no window %r; it has: %s" % (module, title, describe(app)))

        def focusable(node, out, depth=0):
            if depth > 10:
                return
            # A combo box's or a list's own items are reached with the arrow
            # keys inside it, not with Tab.
            if node.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
                return
            states = node.getState()
            if states.contains(pyatspi.STATE_FOCUSABLE) and \
                    states.contains(pyatspi.STATE_SHOWING) and \
                    states.contains(pyatspi.STATE_ENABLED):
                out.append(node)
            if node.getRole() == pyatspi.ROLE_COMBO_BOX:
                return
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None:
                    focusable(child, out, depth + 1)

        controls = []
        wait_for(lambda: focusable(window, controls) or controls, 10)
        if not controls:
            fail("%s: no control takes the focus" % module)
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                              "^%s$" % title], capture_output=True, text=True,
                             timeout=20).stdout.split()
        if not wid:
            fail("%s: no X window %r" % (module, title))
        subprocess.run(["xdotool", "windowactivate", "--sync", wid[0]], timeout=10)

        def has_focus():
            focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                                   text=True, timeout=10).stdout.strip()
            return focus == wid[0]

        # Real keys go where the keyboard's focus is: wait until it is there.
        if not wait_for(has_focus, 10):
            fail("%s: its window never gets the keyboard's focus" % module)
        def identity(n):
            path = []
            while n is not None and len(path) < 12:
                path.append((n.getRoleName(), n.getIndexInParent()))
                n = n.parent
            return tuple(path)

        keys = {identity(c) for c in controls}
        reached = set()
        seen = []
        item_roles = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)

        def focused_control():
            # A list's current item may say it is focused while the list is
            # not: a control that says so itself comes first.
            node = find(window, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED) and
                        n.getRole() not in item_roles)
            if node is None:
                node = find(window, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
            # The control that holds the focus: the node or the nearest
            # control above it (a combo box's text field is the combo box).
            while node is not None:
                key = identity(node)
                if key in keys:
                    return key
                node = node.parent
            return None

        before = focused_control()
        for _ in range(len(controls) + 2):
            subprocess.run(["xdotool", "key", "Tab"], timeout=10)
            # The focus has moved once the bus says another control has it; a
            # window whose one control keeps it shows no move, so the wait is
            # bounded (2 s) and the control that has it then counts.
            now = wait_for(lambda: (lambda k: k if k is not None and k != before else None)(
                focused_control()), 2) or focused_control()
            seen.append(repr(now[:1]) if now else "-")
            if now is not None:
                reached.add(now)
            before = now
        missed = [(c.getRoleName(), c.name) for c in controls if identity(c) not in reached]
        if missed:
            fail("%s: Tab never reaches %r; the focus went %r" % (module, missed, seen))
        print("%s: Tab reaches all %d controls" % (module, len(controls)))
    finally:
        program.terminate()
        program.wait(10)


def main():
    bin_dir = sys.argv[1]
    home = tempfile.mkdtemp()
    config = os.path.join(home, "config", "Dialmere")
    os.makedirs(config)
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    with open(os.path.join(config, "Dialmere.ini"), "w") as store:
        store.write("[Skin]\nDir=%s/skins/tidewater/\nName=tidewater.ini\nType=dm\n"
                    "[Settings]\nLeftStart=3000\nTopStart=1500\n" % bin_dir)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    for module, title in (("DMSettings", "Settings"), ("DMAlarm", "Alarm"),
                          ("DMAbout", "About Dialmere"), ("DMSkinLoad", "Load Skin")):
        tab_through(bin_dir, env, module, title)
    clock = subprocess.Popen([os.path.join(bin_dir, "Dialmere")], env=env)
    try:
        app = wait_for(clock_app, 20)
        if app is None:
            fail("no application named Dialmere on the accessibility bus")
        window = wait_for(lambda: find(app, lambda n: n.name == "Dialmere" and
                                       n.getRole() in (pyatspi.ROLE_WINDOW, pyatspi.ROLE_FRAME)),
                          10)
        if window is None:
            fail("no window named Dialmere; the application has: %s" % describe(app))
        caption = wait_for(lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                                        and ":" in (n.name or "")), 10)
        if caption is None:
            fail("no label with the time in the clock's window")
        name = caption.name
        if name not in times_near_now():
            fail("the caption is named %r, the time is %s" % (name, sorted(times_near_now())))
        print("caption named %r" % name)
        # The window's description follows at the first minute check.
        description = wait_for(lambda: window.description, 65)
        if not description or ":" not in description:
            fail("the window's description is %r" % description)
        print("window described as %r" % description)

        changes = []

        def on_name(event):
            try:
                if event.host_application is not None and \
                        event.host_application.name == "Dialmere":
                    changes.append(event.source.name)
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        GLib.timeout_add_seconds(WATCH_SECONDS, lambda: pyatspi.Registry.stop() or False)
        pyatspi.Registry.start()
        print("%d name changes in %d s: %r" % (len(changes), WATCH_SECONDS, changes))
        if len(changes) > MAX_NAME_CHANGES:
            fail("%d name changes in %d s" % (len(changes), WATCH_SECONDS))
    finally:
        clock.terminate()
        try:
            clock.wait(10)
        except subprocess.TimeoutExpired:
            clock.kill()
    print("PASS")


main()
