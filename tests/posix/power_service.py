#!/usr/bin/python3
"""A power service for the tests, played by a python-dbusmock object on the bus of
$DBUS_SYSTEM_BUS_ADDRESS: a template's main object (dbusmock's "upower" or
"power_profiles_daemon") or a plain object with the given properties. Like the real
daemons it exports its object before it takes its name, so that a client that sees the
name appear finds the properties there (dbusmock's own launcher takes the name first).

    power_service.py (--template NAME | --name NAME --path PATH) [--properties JSON]"""

import argparse
import json
import os

import dbus
import dbus.mainloop.glib
import dbus.service
import dbusmock
import dbusmock.mockobject
from gi.repository import GLib


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--template")
    parser.add_argument("--name")
    parser.add_argument("--path")
    parser.add_argument("--properties", default="{}")
    args = parser.parse_args()
    properties = json.loads(args.properties)

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    loop = GLib.MainLoop()
    bus.add_signal_receiver(loop.quit, signal_name="Disconnected",
                            path="/org/freedesktop/DBus/Local",
                            dbus_interface="org.freedesktop.DBus.Local")
    if args.template:
        module = dbusmock.mockobject.load_module(args.template)
        name, path, interface = module.BUS_NAME, module.MAIN_OBJ, module.MAIN_IFACE
        main_object = dbusmock.mockobject.DBusMockObject(bus, path, interface, {})
        main_object.AddTemplate(args.template, properties)
    else:
        name, path, interface = args.name, args.path, args.name
        main_object = dbusmock.mockobject.DBusMockObject(bus, path, interface, properties)
    dbusmock.mockobject.objects[path] = main_object
    owned = dbus.service.BusName(name, bus, do_not_queue=True)  # the object is there first
    loop.run()
    del owned


if __name__ == "__main__":
    main()
