#!/usr/bin/env python3
"""The web page in headless Chromium, held to the native program: the same pixels, transcripts and
files for the same keys, keys from real key events, no processor time at a key wait, Ctrl+C at once.

Usage: page_test.py SITE_DIR NATIVE_PROGRAM [unittest options]
"""
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zipfile

import chromium
from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

SITE = NATIVE = None


# Waits are for states, never for a time: this only bounds a page that hangs.
HANG_SEC = 120


MODE1 = ' 1\n400\n0\n-1\n0\n0\n2\n0.5\nk'
MODE2 = ' 2\n400\n0\n1\n2\n0.25\nk'
MODE3 = ' 3\n400\n10\n0\n30\n0.5\n k'
# Out of the plane (--3d): the cross-track screen after the in-plane entries asks the Z-position
# and, in modes 1 and 2, the Z-velocity; each plot is followed by its top view.
MODE1_3D = ' 1\n400\n0\n-1\n0\n0\n1\n0.2\n2\n0.5\nk'
MODE2_3D = ' 2\n400\n0\n1\n-0.5\n0.1\n2\n0.25\nk'
MODE3_3D = ' 3\n400\n10\n0\n1\n30\n0.5\n k'
# A path whose dots fall on many pixels, so that each must be computed: the synchronous ellipse
# from (3, 1) km, 400 steps a period, over dots_min minutes.
LONG_PATH = ' 2\n400\n3\n1\n1\n{dots_min}\n0.2314\n'
# The key scripts the native tests run, and more: every screen, the menus' rules, the entry's keys,
# values that overflow or divide by zero.
GOLDEN = {
    'mode1': MODE1 + 'n\n',
    'mode2': MODE2 + 'n\n',
    'mode3': MODE3 + 'n\n',
    'menus': ' 0\n4\n-1\n0.5\n3.5\n1e10\n2.5\n400\n0\n1\n0\n2\n0.25\nkyes\n\nx\ny\n1.5\n400\n1\n1\n3\n1\n60\n1\nkN\n',
    'entry-keys': ' 1\n4<BS>400\n&H1F\n<Esc>12abc\n2.5D-1\n&17\n1,000\n1\n100\n1\n<F1>n\n',
    'function-keys': '<F5> <Up>1\n<Home>400\n<Scan 15>0\n0\n0\n0\n2\n0.5\n<PgDn>n\n',
    'long-entry': MODE2 + 'x' * 300 + '\n' + '1' * 254 + '<BS>' * 250 + '<Esc>n\n',
    'mode3-then-2': MODE3 + 'y\n2\n400\n0\n1\n2\n10\nkn\n',
    'overflow': ' 1\n400\n1e308\n1e308\n1e308\n1e308\n1\n10\n1\nkn\n',
    'huge-altitude': ' 2\n1e300\n1\n1\n1\n1\nkn\n',
    'singular-rendezvous': ' 3\n400\n0\n0\n92.56046095\n1\n kn\n',
}


def png_pixels(data):
    return Image.open(io.BytesIO(data)).convert('RGB')


def differing_pixels(a, b, skip=None):
    """How many pixels differ (skip: a box (x0, y0, x1, y1) left out)."""
    assert a.size == b.size, (a.size, b.size)
    pa, pb = a.load(), b.load()
    n = 0
    for y in range(a.size[1]):
        for x in range(a.size[0]):
            if skip and skip[0] <= x < skip[2] and skip[1] <= y < skip[3]:
                continue
            n += pa[x, y] != pb[x, y]
    return n


def run_native(keys, folder, *args):
    """The native program headless on keys: its transcript (bytes); its files land in folder."""
    env = dict(os.environ, TMPDIR=folder)
    r = subprocess.run([NATIVE, '--keys', '-', *args], input=keys.encode(), capture_output=True, env=env, cwd=folder,
                       timeout=HANG_SEC)
    return r.stdout


def closing_on(transcript):
    """A transcript from its first closing question ("Another selection") on."""
    first = transcript.index(b'Another selection ( y = yes, n = no )')
    return transcript[transcript.rindex(b'=== ', 0, first):]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Isolated(Quiet):
    """Serves the page cross-origin isolated, as a server must for its threads."""
    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()


class PageCase(unittest.TestCase):
    """The page served and a browser for it, and what its tests do with them (tests/web/*_test.py)."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='cw-page-')
        os.environ['TMPDIR'] = cls.tmp  # the browser's profile too
        cls.downloads = os.path.join(cls.tmp, 'downloads')
        os.mkdir(cls.downloads)
        handler = functools.partial(Quiet, directory=SITE)
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = cls.plain_url = 'http://127.0.0.1:%d/index.html' % cls.server.server_address[1]
        cls.isolated_server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Isolated, directory=SITE))
        threading.Thread(target=cls.isolated_server.serve_forever, daemon=True).start()
        cls.isolated_url = 'http://127.0.0.1:%d/index.html' % cls.isolated_server.server_address[1]
        cls.browser, cls.driver = chromium.start(os.path.join(cls.tmp, 'profile'), HANG_SEC)
        cls.driver.set_script_timeout(HANG_SEC)
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.browser.stop(HANG_SEC)
        cls.server.shutdown()
        cls.isolated_server.shutdown()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def folder(self):
        d = tempfile.mkdtemp(dir=self.tmp)
        return d

    # The page.
    def open(self, keys=None, settle=True, prefix=''):
        """Opens the page; keys typed by a #keys= link, after prefix (more of the link, such as 'truth&')."""
        self.driver.get('about:blank')
        self.driver.get(self.url + ('' if keys is None else '#' + prefix + 'keys=' + urllib.parse.quote(keys, safe='')))
        self.canvas = self.driver.find_element(By.ID, 'screen')
        return self.settle() if settle else None

    def wait_for_progress(self):
        """Waits until a long path shows how far it has got."""
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: d.find_element(By.ID, 'progress').text != '')

    def state(self):
        return self.canvas.get_attribute('data-state')

    def settle(self, states=('key', 'ended')):
        """Waits until the program waits for a key with none left, or has ended."""
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: d.execute_script('return CW.rawKeys.length') == 0 and self.state() in states)
        return self.state()

    def type(self, keys):
        """Real key events: characters as typed, a line end as Enter."""
        chain = ActionChains(self.driver)
        parts = keys.split('\n')
        for i, part in enumerate(parts):
            if part:
                chain.send_keys(part)
            if i < len(parts) - 1:
                chain.send_keys(Keys.ENTER)
        chain.perform()
        return self.settle()

    def ctrl_c(self):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('c').key_up(Keys.CONTROL).perform()

    def canvas_image(self, canvas_id='screen'):
        url = self.driver.execute_script('return document.getElementById(arguments[0]).toDataURL("image/png")', canvas_id)
        return png_pixels(base64.b64decode(url.split(',', 1)[1]))

    def transcript(self):
        return self.driver.execute_script('return CW.transcript.join("")').encode()

    def page_transcript_of(self, keys):
        """The page's transcript of a key script typed by a link, ended as when native keys run out."""
        if self.open(keys) != 'ended':
            self.ctrl_c()
            self.settle(('ended',))
        return self.transcript()

    def saved(self, button, names):
        """Clicks a Save button: the files it downloads, by name."""
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.driver.find_element(By.ID, button).click()

        # Chromium holds a download's name with an empty file while it writes NAME.crdownload.
        def done(driver):
            present = os.listdir(self.downloads)
            return set(names) <= set(present) and not any(f.endswith('.crdownload') for f in present)
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.1).until(done)
        files = {}
        for n in names:
            with open(os.path.join(self.downloads, n), 'rb') as f:
                files[n] = f.read()
        return files

    def native_files(self, keys, *args):
        """The native program's plots and data for the keys, by name."""
        native = self.folder()
        run_native(keys, native, '--plots', native, '--data', native, *args)
        files = {}
        for n in os.listdir(native):
            with open(os.path.join(native, n), 'rb') as f:
                files[n] = f.read()
        return files

    def saved_data(self):
        """Clicks Save data: the files it gives, by name (a rendezvous's two come in one .zip)."""
        name = 'plot-001.csv' if self.driver.execute_script('return CW.plotJson === null') else 'plot-001.zip'
        files = self.saved('save-data', [name])
        if 'plot-001.zip' in files:
            with zipfile.ZipFile(io.BytesIO(files['plot-001.zip'])) as z:
                self.assertIsNone(z.testzip())
                return {n: z.read(n) for n in z.namelist()}
        return files


class PageTest(PageCase):
    def test_typed_mode3_plot_equals_the_native_png(self):
        self.assertEqual(self.open(), 'key')
        self.type(MODE3[:-1])
        self.assertEqual(self.canvas.get_attribute('height'), '480')
        native = self.folder()
        run_native(MODE3 + 'n\n', native, '--plots', native)
        expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
        self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)

    def test_link_mode1_plot_equals_the_native_png(self):
        self.open(MODE1[:-1])
        native = self.folder()
        run_native(MODE1 + 'n\n', native, '--plots', native)
        expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
        self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)

    def test_menu_canvas_is_the_native_text_in_the_font(self):
        self.open()
        self.type(' ')
        self.assertEqual(self.canvas.get_attribute('height'), '400')
        snapshot = run_native(' ', self.folder()).decode().split('=== ')[2]
        heading, *rows = snapshot.split('\n')
        self.assertTrue(heading.startswith('text cursor 16,3 wait entry'), heading)
        with open(os.path.join(SITE, 'default8x16.psf'), 'rb') as f:
            font = f.read()
        glyph_bytes = font[3] if font[:2] == b'\x36\x04' else None  # PSF1: magic, mode, glyph height
        self.assertEqual(glyph_bytes, 16)
        expected = Image.new('RGB', (640, 400))
        px = expected.load()
        for r, text in enumerate(rows[:25]):
            for c, ch in enumerate(text):
                glyph = font[4 + ord(ch) * 16:4 + ord(ch) * 16 + 16]
                for y in range(16):
                    for x in range(8):
                        if glyph[y] & (0x80 >> x):
                            px[c * 8 + x, r * 16 + y] = (170, 170, 170)
        cursor = (2 * 8, 15 * 16, 3 * 8, 16 * 16)  # row 16, column 3
        self.assertEqual(differing_pixels(self.canvas_image(), expected, skip=cursor), 0)

    def test_entry_cursor_blinks_as_an_underline_of_its_cell(self):
        self.open()
        self.type(' ')  # the menu's entry: row 16, column 3 (as the test above reads it)
        cell = 'const d = document.getElementById("screen").getContext("2d").getImageData(16, 240, 8, 16).data;'
        seen = set()

        def both_seen(driver):
            rows = driver.execute_script(cell + 'const r = []; for (let y = 0; y < 16; ++y) {'
                                         ' let s = ""; for (let x = 0; x < 8; ++x) s += d[(y * 8 + x) * 4] ? "#" : ".";'
                                         ' r.push(s); } return r.join("/");')
            seen.add(rows)
            return len(seen) >= 2
        # Sampled until it has been seen both ways: a wait for the blink, not for a time.
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.02).until(both_seen)
        dark = '/'.join(['........'] * 16)
        lit = '/'.join(['........'] * 13 + ['########'] * 2 + ['........'])  # scan lines 13 and 14, as on the PC
        self.assertEqual(seen, {dark, lit})

    def test_golden_transcripts_equal_the_native_ones(self):
        for name, keys in GOLDEN.items():
            with self.subTest(name):
                self.assertEqual(self.page_transcript_of(keys), run_native(keys, self.folder()))

    def test_no_processor_time_at_a_key_wait(self):
        self.open()
        renderers = self.renderer_pids()
        self.assertTrue(renderers)
        # Just after loading, the browser still compiles the program's code in the background (the
        # optimizing tier): the wait itself is judged once that is over, in the quietest of a few spans.
        spans = []
        for _ in range(6):
            before = sum(self.cpu_sec(p) for p in renderers)
            time.sleep(3)
            spans.append(sum(self.cpu_sec(p) for p in renderers) - before)
            if spans[-1] < 0.15:
                break
        self.assertEqual(self.state(), 'key')
        self.assertLess(min(spans), 0.15, 'processor seconds in 3 s spans at the title pause: %s' % spans)

    def renderer_pids(self):
        """The renderer processes of this test's own browser (its descendants)."""
        parent = {}
        for p in filter(str.isdigit, os.listdir('/proc')):
            try:
                with open('/proc/%s/stat' % p) as f:
                    parent[p] = f.read().rsplit(')', 1)[1].split()[1]
            except OSError:
                pass
        root = str(self.browser.process.pid)

        def descends(p):
            while p in parent and p != '1':
                if p == root:
                    return True
                p = parent[p]
            return False
        return [p for p in parent if descends(p) and b'--type=renderer' in self.cmdline(p)]

    @staticmethod
    def cmdline(pid):
        try:
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                return f.read()
        except OSError:
            return b''

    @staticmethod
    def cpu_sec(pid):
        try:
            with open('/proc/%s/stat' % pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            return 0.0
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def both_ways(self, check):
        """check() on one thread, then on several (the page served cross-origin isolated)."""
        try:
            for url in (self.plain_url, self.isolated_url):
                with self.subTest(isolated=url == self.isolated_url):
                    self.url = url
                    check()
        finally:
            self.url = self.plain_url

    def test_ctrl_c_ends_a_long_path_at_once(self):
        self.both_ways(self.ctrl_c_during_a_long_path)

    def ctrl_c_during_a_long_path(self):
        # 10^10 dots: far longer than the test takes to press Ctrl+C, even on every core.
        self.open(LONG_PATH.format(dots_min='2314000000'), settle=False)
        self.wait_for_progress()
        self.assertEqual(self.state(), 'busy')
        self.ctrl_c()
        self.assertEqual(self.settle(('ended',)), 'ended')
        self.assertEqual(self.canvas.get_attribute('data-exit'), '0')
        last = self.transcript().split(b'=== ')[-1]
        self.assertTrue(last.startswith(b'end ') and b' break\n' in last, last[:60])

    def test_esc_twice_abandons_a_long_path(self):
        self.both_ways(self.esc_twice_during_a_long_path)

    def esc_twice_during_a_long_path(self):
        # 10^10 dots: far longer than the test takes to press Esc twice. A key typed before them
        # stays for the closing question (refused there: it is asked again).
        self.open(LONG_PATH.format(dots_min='2314000000'), settle=False)
        self.wait_for_progress()
        self.assertIn('; Esc twice abandons the plot', self.driver.find_element(By.ID, 'progress').text)
        ActionChains(self.driver).send_keys('k').send_keys(Keys.ESCAPE).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.settle(), 'key')
        self.assertEqual(self.driver.find_element(By.ID, 'progress').text, '')
        rendezvous = '3\n400\n10\n0\n30\n0.5\n '
        self.type('\ny\n' + rendezvous)
        native = self.folder()
        keys = ' ' + rendezvous + 'kk\ny\n' + rendezvous + 'kn\n'
        expected_tail = closing_on(run_native(keys, native))
        run_native(keys, native, '--plots', native)
        expected = Image.open(os.path.join(native, 'plot-002.png')).convert('RGB')
        self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)
        self.assertEqual(self.type('kn\n'), 'ended')
        self.assertEqual(self.canvas.get_attribute('data-exit'), '0')
        page = self.transcript()
        self.assertNotIn(b'wait key', page[:len(page) - len(closing_on(page))])
        self.assertEqual(closing_on(page), expected_tail)

    def test_keys_typed_during_work_stay_queued(self):
        self.both_ways(self.keys_during_work)

    def keys_during_work(self):
        keys = LONG_PATH.format(dots_min='6942000')  # 3 x 10^7 dots
        self.open(keys, settle=False)
        ActionChains(self.driver).send_keys('k').send_keys('n').send_keys(Keys.ENTER).perform()
        self.assertEqual(self.settle(('ended',)), 'ended')
        self.assertEqual(self.canvas.get_attribute('data-exit'), '0')
        self.assertEqual(self.transcript(), run_native(keys + 'kn\n', self.folder()))

    def test_saved_plot_equals_the_native_png(self):
        self.open(MODE3[:-1])
        png = self.saved('save-plot', ['plot-001.png'])['plot-001.png']
        native = self.folder()
        run_native(MODE3 + 'n\n', native, '--plots', native)
        self.assertEqual(differing_pixels(png_pixels(png), Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')), 0)

    def test_saved_data_equals_the_native_files(self):
        # The rendezvous (CSV and JSON), and an ellipse of 20 000 dots whose every position needs
        # its own sine and cosine (a CSV): one last digit of sin or cos apart shows in the CSV.
        for keys, kinds in ((MODE3, ('csv', 'json')), (LONG_PATH.format(dots_min='4628') + 'k', ('csv',))):
            with self.subTest(keys=keys):
                self.open(keys[:-1])
                files = self.saved_data()
                native = self.folder()
                run_native(keys + 'n\n', native, '--data', native)
                self.assertEqual(sorted(os.listdir(native)), ['plot-001.' + kind for kind in kinds])
                self.assertEqual(sorted(files), ['plot-001.' + kind for kind in kinds])
                for kind in kinds:
                    with open(os.path.join(native, 'plot-001.' + kind), 'rb') as f:
                        self.assertEqual(files['plot-001.' + kind], f.read())

    def test_truth_links_give_the_native_truth_plot_and_data(self):
        # The real motion beside the rendezvous, read both ways: the pixels and the saved files of
        # --truth (the two-body motion's functions are the carried ones in both builds too).
        for frame, prefix in (('cartesian', 'truth&'), ('curvilinear', 'truth=curvilinear&')):
            with self.subTest(frame=frame):
                self.open(MODE3[:-1], prefix=prefix)
                native = self.folder()
                run_native(MODE3 + 'n\n', native, '--plots', native, '--data', native, '--truth=' + frame)
                expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
                self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)
                files = self.saved_data()
                for kind in ('csv', 'json'):
                    with open(os.path.join(native, 'plot-001.' + kind), 'rb') as f:
                        self.assertEqual(files['plot-001.' + kind], f.read())

    def test_choosing_the_real_motion_types_the_keys_again_with_it(self):
        self.open()
        self.type(MODE2[:-1])
        self.driver.execute_script('window.beforeTheChoice = true; CW.session.old = true')
        Select(self.driver.find_element(By.ID, 'truth')).select_by_value('curvilinear')
        # The session starts again on its keys in the same document (no reload), and waits at the plot.
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: d.execute_script('return CW.session.old === undefined'))
        self.assertEqual(self.settle(), 'key')
        self.assertTrue(self.driver.execute_script('return window.beforeTheChoice === true'))
        self.assertIn('#truth=curvilinear&keys=', self.driver.current_url)
        self.assertEqual(Select(self.driver.find_element(By.ID, 'truth')).first_selected_option.get_attribute('value'),
                         'curvilinear')
        native = self.folder()
        run_native(MODE2 + 'n\n', native, '--plots', native, '--truth=curvilinear')
        expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
        self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)

    def test_a_truth_link_of_no_frame_says_so_and_runs_without(self):
        self.open(MODE1[:-1], prefix='truth=polar&')
        self.assertIn("truth= takes cartesian or curvilinear, not 'polar'", self.driver.find_element(By.ID, 'notice').text)
        native = self.folder()
        run_native(MODE1 + 'n\n', native, '--plots', native)
        expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
        self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)

    def test_3d_keys_links_give_the_native_plots_files_and_transcripts(self):
        # Each mode out of the plane, both spellings of the link's part, and the real motion in space:
        # the in-plane plot, its data and then its top view as --3d gives them, and the link of the
        # session at the top view replays it there.
        for prefix, keys, truth in (('3d&', MODE1_3D, ()), ('3d=1&', MODE2_3D, ()),
                                    ('3d&truth=curvilinear&', MODE3_3D, ('--truth=curvilinear',))):
            with self.subTest(prefix=prefix, keys=keys):
                native = self.native_files(keys + 'kn\n', '--3d', *truth)
                self.assertEqual(self.open(keys[:-1], prefix=prefix), 'key')
                self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-001.png'])), 0)
                for name, data in self.saved_data().items():
                    self.assertEqual(data, native[name], name)
                self.canvas.click()  # the keys to the screen again, not to the button
                self.assertEqual(self.type('k'), 'key')
                self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-002.png'])), 0)
                png = self.saved('save-plot', ['plot-002.png'])['plot-002.png']
                self.assertEqual(differing_pixels(png_pixels(png), png_pixels(native['plot-002.png'])), 0)
                self.assertFalse(self.driver.find_element(By.ID, 'plane').is_displayed())  # the panel's alone
                link = self.driver.execute_script('return CW.link()')
                self.assertIn('#3d&' + ('truth=curvilinear&' if truth else '') + 'keys=', link)
                self.canvas.click()
                self.assertEqual(self.type('kn\n'), 'ended')
                self.assertEqual(self.transcript(), run_native(keys + 'kn\n', self.folder(), '--3d', *truth))
                self.driver.get('about:blank')
                self.driver.get(link)
                self.canvas = self.driver.find_element(By.ID, 'screen')
                self.assertEqual(self.settle(), 'key')
                self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-002.png'])), 0)

    def test_a_fresh_3d_session_asks_the_cross_track_state(self):
        # Real key events from the title, and New session again out of the plane.
        for start in ('link', 'new session'):
            with self.subTest(start=start):
                if start == 'link':
                    self.driver.get('about:blank')
                    self.driver.get(self.url + '#3d')
                    self.canvas = self.driver.find_element(By.ID, 'screen')
                    self.assertEqual(self.settle(), 'key')
                else:
                    self.driver.find_element(By.ID, 'new-session').click()
                    WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
                        lambda d: d.execute_script('return CW.session.kind === "fresh" && CW.waiting === "pause"'))
                self.type(MODE2_3D[:-1])
                native = self.native_files(MODE2_3D + 'kn\n', '--3d')
                self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-001.png'])), 0)
                self.assertEqual(self.transcript(), run_native(MODE2_3D[:-1], self.folder(), '--3d').rsplit(b'=== end', 1)[0])
                self.assertTrue(self.driver.execute_script('return CW.link()').split('#', 1)[1].startswith('3d&keys='))

    def test_saved_transcript_is_the_transcript(self):
        self.open(MODE2[:-1])
        text = self.saved('save-transcript', ['cwtracer-transcript.txt'])['cwtracer-transcript.txt']
        self.assertEqual(text, self.transcript())

    def test_threads_where_cross_origin_isolated_give_the_same_pixels(self):
        keys = LONG_PATH.format(dots_min='231400') + 'k'  # 10^6 dots on many pixels, in chunks over the threads
        self.url = self.isolated_url
        try:
            # The CW path alone, and beside the real one (its blocks over the threads too).
            for prefix, truth in (('', ()), ('truth&', ('--truth',))):
                with self.subTest(truth=truth):
                    self.open(keys[:-1], prefix=prefix)
                    self.assertTrue(self.driver.execute_script('return self.crossOriginIsolated'))
                    self.assertGreater(self.driver.execute_script('return navigator.hardwareConcurrency'), 1)
                    self.assertTrue(self.driver.execute_script(
                        'return [...document.scripts].some(s => s.src.endsWith("cwtracer-threads.js"))'))
                    native = self.folder()
                    run_native(keys + 'n\n', native, '--plots', native, '--threads', '1', *truth)
                    expected = Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')
                    self.assertEqual(differing_pixels(self.canvas_image(), expected), 0)
                    self.assertEqual(self.transcript(),
                                     run_native(keys[:-1], self.folder(), *truth).rsplit(b'=== end', 1)[0])
        finally:
            self.url = self.plain_url

    def test_copy_link_replays_the_keys_typed(self):
        self.open()
        self.type(' 2\n400\n0\n1\n2\n0.25\n')
        link = self.driver.execute_script('return CW.link()')
        typed = self.transcript()
        self.driver.get('about:blank')
        self.driver.get(link)
        self.canvas = self.driver.find_element(By.ID, 'screen')
        self.settle()
        self.assertEqual(self.transcript(), typed)


if __name__ == '__main__':
    SITE, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
