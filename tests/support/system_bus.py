"""A private bus of the system kind, for services that a program asks on the system bus
(power-profiles-daemon, UPower), played by python-dbusmock in the tests and benchmarks:
a dbus-daemon listening in a folder of the caller's own, its address for
DBUS_SYSTEM_BUS_ADDRESS."""

import os
import subprocess

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">{users}
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_system_bus(folder, every_user=False):
    """(the dbus-daemon, its address). every_user: any user with an account may connect,
    not only the bus's own (a compositor's clients may run as another user)."""
    config = os.path.join(folder, "system.conf")
    with open(config, "w") as out:
        out.write(CONFIG.format(folder=folder,
                                users='\n    <allow user="*"/>' if every_user else ""))
    daemon = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1",
                               "--config-file=" + config], stdout=subprocess.PIPE, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.kill()
        raise RuntimeError("dbus-daemon gave no address")
    return daemon, address
