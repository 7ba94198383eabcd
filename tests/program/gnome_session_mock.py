"""A python-dbusmock template of GNOME's session manager, as much of it as the idle
launcher asks: Inhibit(app_id, toplevel_xid, reason, flags) -> cookie and
Uninhibit(cookie), each signalling InhibitorAdded or InhibitorRemoved and updating the
InhibitedActions property, and IsInhibited(flags). Parameter "inhibit": the flags of an
inhibitor held from the start (cookie 1; 8 is idle).

    python3 -m dbusmock --template gnome_session_mock.py [-p '{"inhibit": 8}']"""

import dbus

BUS_NAME = "org.gnome.SessionManager"
MAIN_OBJ = "/org/gnome/SessionManager"
MAIN_IFACE = "org.gnome.SessionManager"
SYSTEM_BUS = False


def load(mock, parameters):
    mock.inhibitors = {}  # cookie: flags
    mock.next_cookie = 1
    mock.AddProperty(MAIN_IFACE, "InhibitedActions", dbus.UInt32(0))
    if parameters.get("inhibit"):
        add_inhibitor(mock, int(parameters["inhibit"]))


def inhibited_actions(mock):
    flags = 0
    for held in mock.inhibitors.values():
        flags |= held
    return flags


def inhibitor_path(cookie):
    return f"/org/gnome/SessionManager/Inhibitor{cookie}"


def add_inhibitor(mock, flags):
    cookie = mock.next_cookie
    mock.next_cookie += 1
    mock.inhibitors[cookie] = flags
    mock.Set(MAIN_IFACE, "InhibitedActions", dbus.UInt32(inhibited_actions(mock)))
    mock.EmitSignal(MAIN_IFACE, "InhibitorAdded", "o", [inhibitor_path(cookie)])
    return cookie


@dbus.service.method(MAIN_IFACE, in_signature="susu", out_signature="u")
def Inhibit(self, app_id, toplevel_xid, reason, flags):  # noqa: N802 (D-Bus names)
    return dbus.UInt32(add_inhibitor(self, int(flags)))


@dbus.service.method(MAIN_IFACE, in_signature="u", out_signature="")
def Uninhibit(self, cookie):  # noqa: N802
    if self.inhibitors.pop(int(cookie), None) is None:
        raise dbus.exceptions.DBusException("no such inhibitor",
                                            name="org.gnome.SessionManager.GeneralError")
    self.Set(MAIN_IFACE, "InhibitedActions", dbus.UInt32(inhibited_actions(self)))
    self.EmitSignal(MAIN_IFACE, "InhibitorRemoved", "o", [inhibitor_path(int(cookie))])


@dbus.service.method(MAIN_IFACE, in_signature="u", out_signature="b")
def IsInhibited(self, flags):  # noqa: N802
    return bool(inhibited_actions(self) & int(flags))
