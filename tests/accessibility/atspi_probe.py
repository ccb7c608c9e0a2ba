#!/usr/bin/python3
"""A screen reader's view of one program, through the AT-SPI bus.

  atspi_probe.py tree PID    the program's accessible tree, one JSON object a line, depth first
  atspi_probe.py watch PID   "ready", then one JSON object a line for each name, value, description or focus
                             change of that program, until stdin closes
  atspi_probe.py press PID NAME   does the first action (a button's "Press") of the program's node NAME

Each line carries CLOCK_MONOTONIC seconds as "time", the clock of the test's own steady_clock.
"""
import json
import os
import sys
import threading
import time

import pyatspi

EVENTS = [
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:property-change:accessible-description",
    "object:value-changed",
    "object:state-changed:focused",
]


def emit(record):
    record["time"] = time.clock_gettime(time.CLOCK_MONOTONIC)
    print(json.dumps(record), flush=True)


def application(pid, seconds=10):
    # Asking for the desktop starts the accessibility bus, where it was not running yet; a program already
    # running comes onto it a moment later.
    end = time.monotonic() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                return app
        if time.monotonic() > end:
            return None
        time.sleep(0.1)


def value_of(node):
    try:
        value = node.queryValue()
    except NotImplementedError:
        return None
    return {"current": value.currentValue, "minimum": value.minimumValue, "maximum": value.maximumValue}


def describe(node, depth):
    states = node.getState()
    return {
        "depth": depth,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "value": value_of(node),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "showing": states.contains(pyatspi.STATE_SHOWING),
    }


def application_or_exit(pid):
    app = application(pid)
    if app is None:
        sys.exit(f"no accessible application with process {pid} on the bus")
    return app


def nodes(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from nodes(child, depth + 1)


def tree(pid):
    for node, depth in nodes(application_or_exit(pid)):
        emit(describe(node, depth))


def press(pid, name):
    for node, _ in nodes(application_or_exit(pid)):
        if node.name == name:
            node.queryAction().doAction(0)
            return
    sys.exit(f"process {pid} has no accessible node named {name!r}")


def watch(pid):
    application_or_exit(pid)

    def on_event(event):
        try:
            if event.host_application is None or event.host_application.get_process_id() != pid:
                return
            source = event.source
            record = {"type": event.type, "role": source.getRoleName(), "name": source.name,
                      "detail1": event.detail1}
            # The new name travels with the event; pyatspi hands it over as a string or leaves it to the source.
            if event.type.startswith("object:property-change:accessible-name"):
                record["data"] = event.any_data if isinstance(event.any_data, str) else source.name
            if event.type.startswith("object:property-change:accessible-value") or \
                    event.type.startswith("object:value-changed"):
                record["value"] = value_of(source)
            emit(record)
        except Exception as error:  # a source gone meanwhile is no reason to stop watching
            emit({"type": "error", "message": str(error)})

    pyatspi.Registry.registerEventListener(on_event, *EVENTS)

    def stop_when_stdin_closes():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    emit({"type": "ready"})
    pyatspi.Registry.start()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] in ("tree", "watch"):
        {"tree": tree, "watch": watch}[sys.argv[1]](int(sys.argv[2]))
    elif len(sys.argv) == 4 and sys.argv[1] == "press":
        press(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
