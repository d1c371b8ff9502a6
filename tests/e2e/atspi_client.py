#!/usr/bin/python3
"""A real AT-SPI client (pyatspi) for the accessibility tests: the desktop's Python, not a
virtual environment's, since pyatspi is a Debian package.

  atspi_client.py enable [true|false]   org.a11y.Status IsEnabled on the session bus
  atspi_client.py address               the accessibility bus's address (org.a11y.Bus)
  atspi_client.py apps                  the applications under the registry, one a line
  atspi_client.py read APP [T]          APP's windows and controls, one line each, polling up
                                        to T seconds (default 20) for APP to appear
  atspi_client.py events APP SECONDS    each text-changed insert of APP's controls, as
                                        "<seconds since start> <text>", for SECONDS
  atspi_client.py click APP             the first control's first action; prints its result
Lines of `read`:
  app NAME
  frame NAME ROLE screen X Y W H window X Y W H
  control NAME ROLE text TEXT screen X Y W H window X Y W H states S,S actions A,A
          description DESCRIPTION
(TEXT and names with their spaces as "_").
"""
import sys
import time


def enable(on):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", on))),
                  None, 0, 5000, None)


def address():
    from gi.repository import Gio
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    return bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                         None, 0, 5000, None).unpack()[0]


def apps():
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    return [a for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)) if a]


def find(name, seconds):
    deadline = time.monotonic() + seconds
    while True:
        for a in apps():
            if a.name == name:
                return a
        if time.monotonic() > deadline:
            sys.exit("atspi_client: no application %r under the registry" % name)
        time.sleep(0.2)


def word(s):
    return s.replace(" ", "_") if s else "-"


def extents(obj):
    import pyatspi
    c = obj.queryComponent()
    out = []
    for kind, coords in (("screen", pyatspi.DESKTOP_COORDS), ("window", pyatspi.WINDOW_COORDS)):
        e = c.getExtents(coords)
        out.append("%s %d %d %d %d" % (kind, e.x, e.y, e.width, e.height))
    return " ".join(out)


def read(name, seconds):
    app = find(name, seconds)
    print("app", word(app.name))
    for frame in app:
        print("frame", word(frame.name), frame.getRoleName(), extents(frame))
        for c in frame:
            states = ",".join(sorted(str(s).split()[1].replace("ATSPI_STATE_", "").lower()
                                     for s in c.getState().getStates())) or "-"
            try:
                action = c.queryAction()
                actions = ",".join(action.getName(i) for i in range(action.nActions)) or "-"
            except NotImplementedError:
                actions = "-"
            print("control", word(c.name), c.getRoleName(), "text",
                  word(c.queryText().getText(0, -1)), extents(c), "states", states,
                  "actions", actions, "description", word(c.description))


def events(name, seconds):
    import pyatspi
    from gi.repository import GLib
    find(name, 20)
    start = time.monotonic()

    def changed(event):
        if event.host_application and event.host_application.name == name:
            print("%.2f %s" % (time.monotonic() - start, word(event.any_data)), flush=True)

    pyatspi.Registry.registerEventListener(changed, "object:text-changed:insert")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


def click(name):
    app = find(name, 20)
    for frame in app:
        for c in frame:
            print(c.queryAction().doAction(0))
            return


def main():
    command = sys.argv[1]
    if command == "enable":
        enable(len(sys.argv) < 3 or sys.argv[2] == "true")
    elif command == "address":
        print(address())
    elif command == "apps":
        for a in apps():
            print(word(a.name))
    elif command == "read":
        read(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    elif command == "events":
        events(sys.argv[2], float(sys.argv[3]))
    elif command == "click":
        click(sys.argv[2])
    else:
        sys.exit("atspi_client: unknown command %r" % command)


main()
