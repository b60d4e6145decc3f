#!/usr/bin/python3
"""The app's skinned controls on a real accessibility bus, as a screen reader or a desktop
automation tool sees them.

Starts its own X server (Xvfb, display chosen by the server), D-Bus session bus, AT-SPI bus
and registry, a simulator on a free port and the app on line to it, then drives the app
through AT-SPI only: finds the AGC screen's Drive knob by name, reads its value and range,
sets it through the value interface and checks that the simulator holds it, presses a
navigation button and finds the new screen's controls, and checks that turning the test
tone on asks the on-air question (answered "No": the tone stays off).

Every process it starts carries a tag in its environment; at the end (or on a timeout or a
signal) every process with the tag is killed, whoever started it.

usage: atspi_test.py N8REMOTE N8SIM N8CTL
"""

import atexit
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

START_S = 60  # generous: the machine may be busy with other work
STEP_S = int(os.environ.get("N8_A11Y_STEP_S", "30"))
TOTAL_S = 300

N8REMOTE, N8SIM, N8CTL = (os.path.abspath(p) for p in sys.argv[1:4])
TAG = "N8_A11Y_TEST_RUN"
RUN = uuid.uuid4().hex
TMP = tempfile.mkdtemp(prefix="n8a11y-")
PROCS = []


def fail(msg):
    print("FAIL: " + msg, flush=True)
    sys.exit(1)


def tagged_pids():
    pids = []
    needle = (TAG + "=" + RUN).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if needle in f.read().split(b"\0"):
                    pids.append(int(entry))
        except OSError:
            pass
    return pids


def cleanup():
    for p in reversed(PROCS):
        if p.poll() is None:
            p.terminate()
    deadline = time.monotonic() + 10
    for p in PROCS:
        try:
            p.wait(max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            pass
    # Whatever they started (the AT-SPI bus, the registry) goes too.
    for _ in range(3):
        pids = tagged_pids()
        if not pids:
            break
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.2)
    for p in PROCS:
        if p.poll() is None:
            p.kill()
            p.wait(5)
    shutil.rmtree(TMP, ignore_errors=True)


def on_alarm(signum, frame):
    fail("the test did not finish within %d s" % TOTAL_S)


atexit.register(cleanup)
signal.signal(signal.SIGALRM, on_alarm)
signal.signal(signal.SIGTERM, lambda s, f: fail("terminated"))
signal.alarm(TOTAL_S)

ENV = dict(os.environ)
ENV[TAG] = RUN
for d in ("home", "run", "data", "config", "cache"):
    os.makedirs(os.path.join(TMP, d), mode=0o700)
ENV.update({
    "HOME": os.path.join(TMP, "home"),
    "XDG_RUNTIME_DIR": os.path.join(TMP, "run"),
    "XDG_CONFIG_HOME": os.path.join(TMP, "config"),
    "XDG_CACHE_HOME": os.path.join(TMP, "cache"),
    "NO_AT_BRIDGE": "0",
})
ENV.pop("SESSION_MANAGER", None)


def start(args, **kw):
    p = subprocess.Popen(args, env=ENV, **kw)
    PROCS.append(p)
    return p


def wait_until(pred, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = pred()
        if r:
            return r
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def need(tool):
    path = shutil.which(tool) or (tool if os.path.exists(tool) else None)
    if not path:
        fail(tool + " is missing (./go installs xvfb, dbus, at-spi2-core, python3-pyatspi)")
    return path


# --- X server -----------------------------------------------------------------------------
rfd, wfd = os.pipe()
start([need("Xvfb"), "-displayfd", str(wfd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
      pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(wfd)
number = b""
deadline = time.monotonic() + START_S
while b"\n" not in number:
    if time.monotonic() > deadline:
        fail("Xvfb named no display")
    if select.select([rfd], [], [], 0.5)[0]:
        chunk = os.read(rfd, 64)
        if not chunk:
            fail("Xvfb named no display")
        number += chunk
os.close(rfd)
ENV["DISPLAY"] = ":" + number.decode().strip()

# --- D-Bus session and the AT-SPI bus -------------------------------------------------------
bus = os.path.join(TMP, "run", "bus")
ENV["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
start([need("dbus-daemon"), "--session", "--nofork", "--address=unix:path=" + bus],
      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wait_until(lambda: os.path.exists(bus), START_S, "the D-Bus session bus")
# --- the simulator and the app --------------------------------------------------------------
sim = start([N8SIM, "--port", "0", "--nic", "127.0.0.1", "--no-gui-peers", "--meter-rate", "2",
             "--verbose"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
sim_out = []


def read_sim():
    for line in iter(sim.stdout.readline, b""):
        sim_out.append(line.decode(errors="replace"))


threading.Thread(target=read_sim, daemon=True).start()


def sim_port():
    for line in list(sim_out):
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if m:
            return int(m.group(1))
    return None


port = wait_until(sim_port, START_S, "n8sim to listen")

data = os.path.join(TMP, "data")
os.makedirs(os.path.join(data, "maps"))
with open(os.path.join(data, "maps", "Sim.cfg"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<INI>\n'
            '<Device\n    IPAddr="127.0.0.1"\n    port="%d"\n    type="0"\n/>\n</INI>\n' % port)

app_env = dict(ENV)
app_env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1"})
app = subprocess.Popen([N8REMOTE, "-data", data, "-nic", "127.0.0.1", "-devname", "Sim",
                        "--skin", "default", "--screen", "4"], env=app_env, cwd=TMP,
                       stdout=subprocess.DEVNULL, stderr=open(os.path.join(TMP, "app.log"), "wb"))
PROCS.append(app)
wait_until(lambda: any(re.search(r"RX [0-9A-F]{4} meters (over TCP )?request", l)
                       for l in list(sim_out)) or app.poll() is not None,
           START_S, "the app to go on line")
if app.poll() is not None:
    fail("n8remote ended with %s" % app.returncode)

# --- the AT-SPI bus, once the app runs ---------------------------------------------------------
# Qt 5 connects to the accessibility bus when it sees the bus service appear. Found already
# there at start-up, it may register before its connection is up and never retry (what a
# desktop avoids by publishing the bus on the root window); so the bus comes second.
launcher = need("/usr/libexec/at-spi-bus-launcher")
start([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
dbus_send = need("dbus-send")


def a11y_bus():
    r = subprocess.run([dbus_send, "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=ENV,
                       capture_output=True, text=True, timeout=STEP_S)
    m = re.search(r'string "(unix:[^"]+)"', r.stdout) if r.returncode == 0 else None
    return m.group(1) if m else None


a11y_address = wait_until(a11y_bus, START_S, "the AT-SPI bus")
# --- the AT-SPI client ---------------------------------------------------------------------
os.environ["DISPLAY"] = ENV["DISPLAY"]
os.environ["DBUS_SESSION_BUS_ADDRESS"] = ENV["DBUS_SESSION_BUS_ADDRESS"]
try:
    import pyatspi  # noqa: E402  (the bus addresses must be set first)
except ImportError as e:
    fail("python3-pyatspi is missing (./go installs it): %s" % e)




def registry_up():
    try:
        return pyatspi.Registry.getDesktop(0).childCount >= 0
    except Exception:
        return False


# An app that starts before the registry answers is never listed.
wait_until(registry_up, START_S, "the AT-SPI registry")



def n8ctl_get(param):
    r = subprocess.run([N8CTL, "--host", "127.0.0.1:%d" % port, "--timeout", "10", "get", param],
                       env=ENV, capture_output=True, text=True, timeout=STEP_S)
    return r.stdout.strip() if r.returncode == 0 else None


def number_in(text):
    m = re.search(r"[-+]?\s?\d+(?:[.,]\d+)?", text or "")
    return float(m.group(0).replace(" ", "").replace(",", ".")) if m else None


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        try:
            if a is not None and a.get_process_id() == app.pid:
                return a
        except Exception:
            pass
    return None


def list_apps():
    d = pyatspi.Registry.getDesktop(0)
    return [(d.getChildAtIndex(i).name, d.getChildAtIndex(i).get_process_id()) for i in range(d.childCount)]


try:
    root = wait_until(find_app, START_S, "the app on the accessibility bus")
except SystemExit:
    print("apps on the bus: %r, n8remote is %d" % (list_apps(), app.pid), flush=True)
    with open(os.path.join(TMP, "app.log"), errors="replace") as f:
        print("n8remote said:\n" + "".join(f.readlines()[-30:]), flush=True)
    raise


def descendants(acc, limit=20000):
    out, stack = [], [acc]
    while stack and len(out) < limit:
        a = stack.pop()
        out.append(a)
        try:
            n = a.childCount
        except Exception:
            continue
        for i in range(n - 1, -1, -1):
            try:
                c = a.getChildAtIndex(i)
            except Exception:
                c = None
            if c is not None:
                stack.append(c)
    return out


def find(role, name, timeout=STEP_S, within=None):
    def look():
        base = within or root
        base.clear_cache()
        for a in descendants(base):
            try:
                if a.getRole() == role and a.name == name and \
                        not a.getState().contains(pyatspi.STATE_INVALID):
                    return a
            except Exception:
                pass
        return None

    found = None
    try:
        found = wait_until(look, timeout, "a %s named %r" % (role, name))
    finally:
        if found is None:
            seen = [a.name for a in descendants(within or root) if a.getRole() == role]
            print("named %s: %r" % (role, seen), flush=True)
    return found


def action(acc, name):
    act = acc.queryAction()
    names = [act.getName(i) for i in range(act.nActions)]
    if name not in names:
        fail("%r offers %s, not %r" % (acc.name, names, name))
    act.doAction(names.index(name))


# 1. The AGC screen's Drive knob: a dial named by its caption, with the parameter's name as
#    its description, its value in the display's units and the display's text.
drive = find(pyatspi.ROLE_DIAL, "Drive")
if drive.description != "AGC/Comp Drv":
    fail("Drive's description is %r" % drive.description)
value = drive.queryValue()
lo, hi, now = value.minimumValue, value.maximumValue, value.currentValue
print("Drive: %s .. %s, now %s (%r)" % (lo, hi, now, drive.queryText().getText(0, -1)))
if not (lo == -12.0 and hi == 24.0 and lo <= now <= hi):
    fail("Drive's range is %s .. %s, value %s" % (lo, hi, now))
shown = drive.queryText().getText(0, -1)
if number_in(shown) != now or "dB" not in shown:
    fail("Drive shows %r for the value %s" % (shown, now))

# 2. A value set through the value interface goes to the processor.
target = 6.0 if abs(now - 6.0) > 0.01 else 3.0
value.currentValue = target
wait_until(lambda: number_in(n8ctl_get("0x340E")) == target, STEP_S,
           "the simulator to hold Drive at %s (it says %r)" % (target, n8ctl_get("0x340E")))
wait_until(lambda: number_in(drive.queryText().getText(0, -1)) == target, STEP_S,
           "Drive to show %s" % target)
print("Drive set to %s: the simulator holds %r" % (target, n8ctl_get("0x340E")))

# 3. A navigation button: the MPX screen's controls appear, the bench is named after it.
nav = find(pyatspi.ROLE_PUSH_BUTTON, "MPX / OUTPUT")
action(nav, "Press")
action(find(pyatspi.ROLE_PUSH_BUTTON, "HD DELAY"), "Press")
tone = find(pyatspi.ROLE_COMBO_BOX, "Tone")
window = [a for a in descendants(root) if a.getRole() == pyatspi.ROLE_FRAME]
if not any("MPX / OUTPUT" in (w.name or "") for w in window):
    fail("the window is named %r after the switch" % [w.name for w in window])
print("MPX screen: %r found, window %r" % (tone.name, [w.name for w in window]))

# 4. The test tone through accessibility asks the on-air question; "No" keeps it off.
before = n8ctl_get("0x0204")
tone.queryValue().currentValue = 1
question = find(pyatspi.ROLE_DIALOG, "On air", within=root)
if "test tone" not in (question.description or "").lower():
    fail("the on-air question says %r" % question.description)
print("asked: %r" % question.description)
action(find(pyatspi.ROLE_PUSH_BUTTON, "No", within=question), "Press")
wait_until(lambda: question.getState().contains(pyatspi.STATE_INVALID) or
           not question.getState().contains(pyatspi.STATE_SHOWING), STEP_S, "the question to close")
after = n8ctl_get("0x0204")
if after != before:
    fail("the test tone changed from %r to %r after No" % (before, after))
print("test tone still %r" % after)
print("PASS")
