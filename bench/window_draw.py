#!/usr/bin/env python3
"""What the wallet's window costs to draw, watched from outside.

Starts the release program under a fresh Xvfb display, with a fresh HOME and
XDG folders for every run, and alternates it with the bare WebKitGTK window
(bench_webkit_window: an undecorated window of the same size showing a plain
static page). Both WebKitGTK renderers are measured: the default one and the
one chosen by WEBKIT_DISABLE_DMABUF_RENDERER=1. Prints, as medians with
min-max:

  first pixels  seconds from exec to the first frame in which most of the
                window shows the page (dark pixels that the empty display
                and the empty light GTK window do not have);
  card shown    seconds from exec to the frame from which on the window
                matches its settled look (the frame taken after the settle
                time) within a small tolerance: for the wallet the start card
                fully drawn, for the bare window its page;
  idle CPU      utime+stime of the program and every process below it (the
                WebKit web and network processes) over the idle window, after
                the settle time, in % of one core.

The screen is watched through the framebuffer file that Xvfb keeps with
-fbdir: the script reads it about every 10 ms, sampling every 8th pixel of
every 8th row, without asking the X server for anything.

The unlock card and the dashboard are measured in runs that first put a
wallet at the default place (made once with the headless runner
wallet-commands), so the program starts on the unlock card; after its idle
window the password is typed into the card with xdotool, as a person would,
and the open dashboard gets its own settle time and idle window.

Build used (nothing is built here):

  cmake --preset release
  cmake --build --preset release -j 4 --target tessal-wallet bench_webkit_window wallet-commands

Run (a few minutes with the default counts):

  bench/window_draw.py [--runs 3] [--wallet-runs 2] [--shots DIR]

--shots keeps one PNG per renderer of the settled start card, unlock card and
dashboard of the first run; --compare DIR then sets each beside the PNG of
the same name in DIR (the shots of another build) and prints how far they
differ. --program runs another build of the program (e.g. a copy of an older
one).
Needs Xvfb, dbus-daemon, xdotool and xwininfo (scripts/install-deps).
"""
import argparse
import json
import mmap
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RELEASE = os.path.join(ROOT, 'build', 'release')
SCREEN = (1280, 900)
STEP = 8                 # sample every STEP-th pixel of every STEP-th row
POLL_SECONDS = 0.01
DARK = 64                # a page pixel: every channel below this ...
PAGE_SHARE = 0.5         # ... in at least this share of the window
TOLERANCE = 40           # a channel this far from the settled frame differs
DIFFERING_SHARE = 0.005  # a frame matches with fewer differing samples than this
PASSWORD = 'bench window password 2026'
PROGRAM_TITLE = 'Tessal Wallet'
BASELINE_TITLE = 'WebKit baseline'
RENDERERS = {'default': {}, 'no-dmabuf': {'WEBKIT_DISABLE_DMABUF_RENDERER': '1'}}
CLOCK_TICKS = os.sysconf('SC_CLK_TCK')


class Framebuffer:
    """The Xvfb screen as the X server writes it: an XWD image in a file."""

    def __init__(self, path):
        with open(path, 'rb') as file:
            self.map = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
        fields = struct.unpack('>25I', self.map[:100])
        header_size, byte_order, bits_per_pixel = fields[0], fields[7], fields[11]
        self.width, self.height, self.stride = fields[4], fields[5], fields[12]
        if bits_per_pixel != 32:
            raise RuntimeError(f'Xvfb screen with {bits_per_pixel} bits per pixel')
        self.offset = header_size + fields[19] * 12
        # Byte offsets of red, green and blue inside a 32-bit pixel.
        def place(mask):
            shift = (mask & -mask).bit_length() - 1
            return shift // 8 if byte_order == 0 else 3 - shift // 8
        self.channels = tuple(place(mask) for mask in fields[14:17])
        self.rows = range(0, self.height, STEP)

    def sample(self):
        """Every STEP-th pixel of every STEP-th row: per row, red, green, blue."""
        parts = []
        jump = 4 * STEP
        for y in self.rows:
            start = self.offset + y * self.stride
            end = start + self.width * 4
            for channel in self.channels:
                parts.append(self.map[start + channel:end:jump])
        return b''.join(parts)

    def png(self, path, box):
        x0, y0, width, height = box
        rows = bytearray()
        for y in range(y0, y0 + height):
            start = self.offset + y * self.stride + x0 * 4
            row = self.map[start:start + width * 4]
            pixels = bytearray(width * 3)
            for index, channel in enumerate(self.channels):
                pixels[index::3] = row[channel::4]
            rows += b'\0' + pixels
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
        with open(path, 'wb') as file:
            file.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(rows), 6))
                       + chunk(b'IEND', b''))


def read_png(path):
    """Width, height and RGB rows of a PNG written by Framebuffer.png."""
    with open(path, 'rb') as file:
        data = file.read()
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunks[kind] = chunks.get(kind, b'') + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack('>IIBB', chunks[b'IHDR'][:10])
    if (depth, colour) != (8, 2):
        raise RuntimeError(f'{path}: not an 8-bit RGB PNG of this script')
    raw = zlib.decompress(chunks[b'IDAT'])
    stride = width * 3 + 1
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    if any(raw[y * stride] != 0 for y in range(height)):
        raise RuntimeError(f'{path}: filtered rows (not written by this script)')
    return width, height, rows


def compare_pngs(before, after):
    """Mean channel difference, and the share of pixels off by more than 24 in a channel."""
    width, height, old = read_png(before)
    new_width, new_height, new = read_png(after)
    if (new_width, new_height) != (width, height):
        return None
    total = differing = 0
    for old_row, new_row in zip(old, new):
        for x in range(0, width * 3, 3):
            gaps = [abs(old_row[x + c] - new_row[x + c]) for c in range(3)]
            total += sum(gaps)
            differing += max(gaps) > 24
    pixels = width * height
    return total / (pixels * 3), differing / pixels


class Samples:
    """Which samples of a frame lie inside the window, and what they hold."""

    def __init__(self, framebuffer, box):
        x0, y0, width, height = box
        per_row = len(range(0, framebuffer.width, STEP))
        self.indices = []
        for row, y in enumerate(framebuffer.rows):
            if not y0 <= y < y0 + height:
                continue
            for column in range(per_row):
                if x0 <= column * STEP < x0 + width:
                    base = row * 3 * per_row + column
                    self.indices.append((base, base + per_row, base + 2 * per_row))

    def page_share(self, frame, blank):
        page = 0
        for red, green, blue in self.indices:
            pixel = (frame[red], frame[green], frame[blue])
            if max(pixel) < DARK and pixel != (blank[red], blank[green], blank[blue]):
                page += 1
        return page / len(self.indices)

    def matches(self, frame, settled):
        limit = DIFFERING_SHARE * len(self.indices)
        differing = 0
        for triple in self.indices:
            for index in triple:
                if abs(frame[index] - settled[index]) > TOLERANCE:
                    differing += 1
                    break
            if differing >= limit:
                return False
        return True


def start(command, **options):
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, **options)


def end(process):
    """Ends a child this script started (its whole process group)."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


class Session:
    """One Xvfb display with its framebuffer file and one D-Bus session bus."""

    def __init__(self, folder):
        self.fbdir = os.path.join(folder, 'fb')
        os.mkdir(self.fbdir)
        read, write = os.pipe()
        self.xvfb = start(['Xvfb', '-displayfd', str(write), '-screen', '0', f'{SCREEN[0]}x{SCREEN[1]}x24',
                           '-nolisten', 'tcp', '-br', '-fbdir', self.fbdir],
                          pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          start_new_session=True)
        os.close(write)
        with os.fdopen(read) as lines:
            number = lines.readline().strip()
        if not number:
            end(self.xvfb)
            raise RuntimeError('Xvfb did not start')
        self.display = f':{number}'
        self.bus = start(['dbus-daemon', '--session', '--nofork', '--print-address=1'], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env={'PATH': '/usr/bin:/bin', 'DISPLAY': self.display},
                         start_new_session=True)
        self.bus_address = self.bus.stdout.readline().decode().strip()
        self.framebuffer = Framebuffer(os.path.join(self.fbdir, 'Xvfb_screen0'))

    def close(self):
        end(self.bus)
        end(self.xvfb)

    def x_tool(self, *command):
        return subprocess.run(command, env={'PATH': '/usr/bin:/bin', 'DISPLAY': self.display}, capture_output=True,
                              text=True, timeout=20).stdout

    def window_box(self, title):
        """The window's place on the screen, clipped to the screen."""
        values = {}
        for line in self.x_tool('xwininfo', '-name', title).splitlines():
            key, _, value = line.strip().partition(':')
            values[key] = value.strip()
        try:
            x, y = int(values['Absolute upper-left X']), int(values['Absolute upper-left Y'])
            width, height = int(values['Width']), int(values['Height'])
        except (KeyError, ValueError):
            raise RuntimeError(f'no window titled {title!r}') from None
        x0, y0 = max(x, 0), max(y, 0)
        return x0, y0, min(x + width, SCREEN[0]) - x0, min(y + height, SCREEN[1]) - y0


def fresh_home(folder, wallet=None):
    home = os.path.join(folder, 'home')
    names = {'XDG_DATA_HOME': 'data', 'XDG_CONFIG_HOME': 'config', 'XDG_CACHE_HOME': 'cache',
             'XDG_STATE_HOME': 'state', 'XDG_RUNTIME_DIR': 'run', 'TMPDIR': 'tmp'}
    environment = {'HOME': home}
    for variable, name in names.items():
        environment[variable] = os.path.join(home, name)
        os.makedirs(environment[variable], mode=0o700)
    if wallet:
        folder = os.path.join(environment['XDG_DATA_HOME'], 'org.tessal.wallet', 'wallets')
        os.makedirs(folder, mode=0o700)
        shutil.copyfile(wallet, os.path.join(folder, 'Tessal Wallet.tslw'))
    return environment


def tree_ticks(root):
    """utime+stime of `root` and of every process below it, by pid."""
    parents, ticks = {}, {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/stat') as file:
                fields = file.read().rpartition(')')[2].split()
        except OSError:
            continue
        pid = int(name)
        parents[pid] = int(fields[1])
        ticks[pid] = int(fields[11]) + int(fields[12])
    inside = {root}
    grown = True
    while grown:
        grown = False
        for pid, parent in parents.items():
            if parent in inside and pid not in inside:
                inside.add(pid)
                grown = True
    return {pid: ticks[pid] for pid in inside if pid in ticks}


def idle_cpu(root, seconds):
    """CPU of the process tree over `seconds`, in % of one core."""
    before = tree_ticks(root)
    time.sleep(seconds)
    after = tree_ticks(root)
    used = sum(value - before.get(pid, 0) for pid, value in after.items())
    return 100.0 * used / CLOCK_TICKS / seconds


def watch(framebuffer, until, frames, started):
    """Keeps every changed sample of the screen, timed from `started`, until `until`."""
    last = frames[-1][1] if frames else None
    while time.monotonic() < until:
        frame = framebuffer.sample()
        if frame != last:
            frames.append((time.monotonic() - started, frame))
            last = frame
        time.sleep(POLL_SECONDS)


def startup_times(frames, samples, blank, settled):
    first = next((at for at, frame in frames if samples.page_share(frame, blank) >= PAGE_SHARE), None)
    shown = None
    for at, frame in reversed(frames):
        if not samples.matches(frame, settled):
            break
        shown = at
    return first, shown


def run_once(kind, program, renderer, settings, wallet=None, shots=None):
    """One start of one window; the figures of what it showed."""
    folder = tempfile.mkdtemp(prefix='window-draw-')
    session = Session(folder)
    process = None
    try:
        environment = fresh_home(folder, wallet)
        environment.update({
            'PATH': '/usr/bin:/bin', 'LANG': 'C.UTF-8', 'DISPLAY': session.display,
            'DBUS_SESSION_BUS_ADDRESS': session.bus_address, 'NO_AT_BRIDGE': '1', 'GTK_A11Y': 'none',
        })
        environment.update(RENDERERS[renderer])
        title = BASELINE_TITLE if kind == 'baseline' else PROGRAM_TITLE
        framebuffer = session.framebuffer
        blank = framebuffer.sample()
        frames = []
        started = time.monotonic()
        process = start([program], cwd=environment['HOME'], env=environment, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, start_new_session=True)
        watch(framebuffer, started + settings.settle, frames, started)
        if process.poll() is not None:
            raise RuntimeError(f'{program} ended with {process.returncode}')
        box = session.window_box(title)
        samples = Samples(framebuffer, box)
        settled = framebuffer.sample()
        first, shown = startup_times(frames, samples, blank, settled)
        card = 'unlock' if wallet else ('start' if kind == 'program' else None)
        if shots and card:
            framebuffer.png(os.path.join(shots, f'{card}-card-{renderer}.png'), box)
        result = {'first_pixels': first, 'card_shown': shown,
                  'idle': idle_cpu(process.pid, settings.idle)}
        if wallet:
            window = session.x_tool('xdotool', 'search', '--name', f'^{PROGRAM_TITLE}$').split()
            if not window:
                raise RuntimeError('the program window is not found')
            session.x_tool('xdotool', 'windowfocus', '--sync', window[0])
            session.x_tool('xdotool', 'type', '--delay', '20', PASSWORD)
            session.x_tool('xdotool', 'key', 'Return')
            time.sleep(settings.settle)
            if samples.matches(framebuffer.sample(), settled):
                raise RuntimeError('the dashboard did not open after the password was typed')
            if shots:
                framebuffer.png(os.path.join(shots, f'dashboard-{renderer}.png'), box)
            result['dashboard_idle'] = idle_cpu(process.pid, settings.idle)
        return result
    finally:
        if process is not None:
            end(process)
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def make_wallet(runner, folder):
    """A wallet file with the script's password, made by the headless runner."""
    path = os.path.join(folder, 'bench.tslw')
    request = {'id': 1, 'command': 'create_wallet', 'args': {'path': path, 'password': PASSWORD}}
    answer = subprocess.run([runner], input=json.dumps(request) + '\n', capture_output=True, text=True, timeout=120,
                            env={'PATH': '/usr/bin:/bin', 'HOME': folder})
    if not os.path.isfile(path):
        raise RuntimeError(f'wallet-commands made no wallet: {answer.stdout} {answer.stderr}')
    return path


def attempt(label, results, *arguments, **options):
    """One run; a run that fails is reported and left out of the figures."""
    try:
        figures = run_once(*arguments, **options)
    except RuntimeError as failure:
        print(f'{label}: failed: {failure}', file=sys.stderr)
        return
    results.append(figures)
    print(f'{label}: {json.dumps(figures)}', file=sys.stderr)


def summary(values, unit=''):
    values = [value for value in values if value is not None]
    if not values:
        return 'none'
    return f'{statistics.median(values):.2f}{unit} ({min(values):.2f}-{max(values):.2f})'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--program', default=os.path.join(RELEASE, 'apps', 'wallet-desktop', 'tessal-wallet'))
    parser.add_argument('--baseline', default=os.path.join(RELEASE, 'bench', 'bench_webkit_window'))
    parser.add_argument('--runner', default=os.path.join(RELEASE, 'apps', 'wallet-desktop', 'tools',
                                                         'wallet-commands'))
    parser.add_argument('--runs', type=int, default=3, help='start-card and bare-window runs per renderer')
    parser.add_argument('--wallet-runs', type=int, default=2, help='unlock-card and dashboard runs per renderer')
    parser.add_argument('--renderers', default=','.join(RENDERERS), help='comma-separated: default,no-dmabuf')
    parser.add_argument('--settle', type=float, default=8.0, help='seconds before the idle window')
    parser.add_argument('--idle', type=float, default=10.0, help='seconds of the idle window')
    parser.add_argument('--shots', help='folder for PNGs of the settled cards and the dashboard')
    parser.add_argument('--compare', help='folder of another build\'s shots to set the new ones beside')
    parser.add_argument('--json', help='file for every run\'s figures')
    settings = parser.parse_args()
    # Ended from outside: leave through the clean-up of the run in progress.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit('ended by SIGTERM'))
    renderers = settings.renderers.split(',')
    for tool in ('Xvfb', 'dbus-daemon', 'xdotool', 'xwininfo'):
        if shutil.which(tool) is None:
            sys.exit(f'{tool} is not installed (scripts/install-deps)')
    needed = [settings.program, settings.baseline] + ([settings.runner] if settings.wallet_runs else [])
    for path in needed:
        if not os.access(path, os.X_OK):
            sys.exit(f'{path} is missing: build it first (see the head of this script)')
    if settings.shots:
        os.makedirs(settings.shots, exist_ok=True)

    results = {renderer: {'program': [], 'baseline': [], 'wallet': []} for renderer in renderers}
    scratch = tempfile.mkdtemp(prefix='window-draw-wallet-')
    try:
        wallet = make_wallet(settings.runner, scratch) if settings.wallet_runs else None
        for index in range(max(settings.runs, settings.wallet_runs)):
            shots = settings.shots if index == 0 else None
            for renderer in renderers:
                if index < settings.runs:
                    for kind, program in (('program', settings.program), ('baseline', settings.baseline)):
                        attempt(f'{renderer:9} {kind:8} run {index + 1}', results[renderer][kind], kind, program,
                                renderer, settings, shots=shots)
                if index < settings.wallet_runs:
                    attempt(f'{renderer:9} wallet   run {index + 1}', results[renderer]['wallet'], 'program',
                            settings.program, renderer, settings, wallet=wallet, shots=shots)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    if settings.json:
        with open(settings.json, 'w') as file:
            json.dump(results, file, indent=1)
    print(f'{"renderer":10} {"window":22} {"first pixels, s":22} {"card shown, s":22} idle CPU, % of one core')
    for renderer in renderers:
        rows = [('wallet, start card', results[renderer]['program'], 'idle'),
                ('bare WebKitGTK page', results[renderer]['baseline'], 'idle'),
                ('wallet, unlock card', results[renderer]['wallet'], 'idle'),
                ('wallet, dashboard', results[renderer]['wallet'], 'dashboard_idle')]
        for label, runs, idle in rows:
            if not runs:
                continue
            first = [run['first_pixels'] for run in runs] if idle == 'idle' else []
            shown = [run['card_shown'] for run in runs] if idle == 'idle' else []
            print(f'{renderer:10} {label:22} {summary(first):22} {summary(shown):22} '
                  f'{summary([run[idle] for run in runs])}')
        program = [run['card_shown'] for run in results[renderer]['program'] if run['card_shown'] is not None]
        baseline = [run['card_shown'] for run in results[renderer]['baseline'] if run['card_shown'] is not None]
        if program and baseline:
            ratio = statistics.median(program) / statistics.median(baseline)
            print(f'{renderer:10} {"start card / bare page":22} {"":22} {ratio:.2f}x (medians)')


    if settings.shots and settings.compare:
        print('look against', settings.compare)
        for name in sorted(os.listdir(settings.shots)):
            other = os.path.join(settings.compare, name)
            if name.endswith('.png') and os.path.exists(other):
                difference = compare_pngs(other, os.path.join(settings.shots, name))
                if difference is None:
                    print(f'  {name}: the windows differ in size')
                else:
                    print(f'  {name}: mean channel difference {difference[0]:.2f} of 255, '
                          f'{100 * difference[1]:.2f} % of pixels off by more than 24')


if __name__ == '__main__':
    main()
