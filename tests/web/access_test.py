#!/usr/bin/env python3
"""The page for every user, in headless Chromium: a phone driven by touch (the panel, and the classic
dialogs by the on-screen keys), what a screen reader reads (the accessibility tree), the keyboard
(Tab, the browser's own keys, Ctrl+C over a selection, a paste, numpad digits), a crisp canvas at
every pixel ratio, and a page that cannot load its program saying why.

Usage: access_test.py SITE_DIR NATIVE_PROGRAM [unittest options]
"""
import base64
import functools
import http.server
import io
import os
import shutil
import sys
import threading
import unittest

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import page_test
from page_test import HANG_SEC, PageCase, differing_pixels, run_native

PHONE = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}
# The panel's plot out of the plane in mode 1: its in-plane plot beside the top view.
MODE1_3D_LINK = 'mode=1&alt=400&x0=0&y0=-1&vx0=0&vy0=0&3d&z0=1&vz0=0.2&t=period&step=0.5'


class AccessTest(PageCase):
    def tearDown(self):
        for command in ('Emulation.clearDeviceMetricsOverride', 'Emulation.setTouchEmulationEnabled'):
            self.driver.execute_cdp_cmd(command, {'enabled': False} if 'Touch' in command else {})
        self.driver.execute_cdp_cmd('Emulation.setUserAgentOverride', {'userAgent': ''})

    def emulate(self, metrics, touch=False):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', metrics)
        if touch:
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
            self.driver.execute_cdp_cmd('Emulation.setUserAgentOverride',
                                        {'userAgent': 'Mozilla/5.0 (Linux; Android 13; Pixel 7) Mobile Safari/537.36'})

    def tap(self, element):
        """A finger's tap at the middle of the element, brought into view first."""
        x, y = self.driver.execute_script(
            'arguments[0].scrollIntoView({block: "center"}); const r = arguments[0].getBoundingClientRect();'
            'return [r.left + r.width / 2, r.top + r.height / 2]', element)
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def screen_text(self):
        return self.js('return document.getElementById("screen-text").textContent')

    def native_png(self, keys, *args):
        native = self.folder()
        run_native(keys, native, '--plots', native, *args)
        return Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')

    def test_a_phone_drives_the_panel_by_touch_and_the_dialogs_by_the_on_screen_keys(self):
        self.emulate(PHONE, touch=True)
        self.open()
        # Nothing wider than the phone: the canvas scaled down by one factor, every control in sight.
        self.assertLessEqual(self.js('return document.documentElement.scrollWidth'), 390)
        box = self.js('const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.right, r.width, r.height]')
        self.assertGreaterEqual(box[0], 0)
        self.assertLessEqual(box[1], 390)
        self.assertAlmostEqual(box[2] / 640, box[3] / 400, places=3)
        self.assertEqual(self.js('return [...document.querySelectorAll("button, input, select, a")]'
                                 '.filter(e => e.offsetParent && e.getBoundingClientRect().right > innerWidth + 0.5).length'), 0)
        # Every field of the panel asks the soft keyboard for numbers.
        self.assertEqual(set(self.js('return [...document.querySelectorAll("#form input")].map(e => e.inputMode)')), {'decimal'})
        # The panel by touch: the start X typed as a soft keyboard types it, its sign from the ± key.
        self.tap(self.by_id('f-x0'))
        self.assertEqual(self.js('return document.activeElement.id'), 'f-x0')
        self.js('document.activeElement.select()')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': '5'})
        self.tap(self.driver.find_element(By.CSS_SELECTOR, '[data-for="f-x0"]'))
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: self.js('return CW.session.kind === "form" && CW.session.form.x0 === "-5"'))
        self.assertEqual(self.settle(), 'key')
        keys = ' 3\n400\n-5\n0\n30\n0.5\n '
        self.assertEqual(differing_pixels(self.canvas_image(), self.native_png(keys + 'kn\n')), 0)
        # The dialogs by the on-screen keys and a tap on "Press any key".
        self.tap(self.by_id('new-session'))
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: self.js('return CW.session.kind === "fresh" && CW.waiting === "pause"'))
        self.tap(self.canvas)
        labels = {'\n': 'Enter', ' ': 'Any key (a space)', '.': 'point', '-': 'minus'}
        for c in '2\n400\n0\n1\n2\n0.25\n':
            button = self.driver.find_element(By.CSS_SELECTOR, '#keys button[aria-label="%s"]' % labels.get(c, c))
            self.tap(button)
        self.assertEqual(self.settle(), 'key')
        self.assertEqual(self.transcript(), run_native(' 2\n400\n0\n1\n2\n0.25\n', self.folder()).rsplit(b'=== end', 1)[0])

    def ax_nodes(self):
        return [n for n in self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes'] if not n.get('ignored')]

    @staticmethod
    def ax_text(nodes):
        return '\n'.join(str(n.get('name', {}).get('value', '')) for n in nodes)

    def test_the_tree_holds_the_screens_text_and_every_control_a_name(self):
        self.open()
        self.type(' ')
        nodes = self.ax_nodes()
        for line in ('Relative Motion Menu', '< 3 > calculate and display rendezvous orbit', 'Selection (1, 2 or 3)'):
            self.assertIn(line, self.ax_text(nodes))
        # The screen's question is told where a screen reader hears it without moving.
        self.assertIn('Selection (1, 2 or 3)', self.js('return document.getElementById("spoken").textContent'))
        self.type('3\n400\n10\n0\n30\n0.5\n')  # to the delta-V table
        text = self.ax_text(self.ax_nodes())
        self.assertIn('Total Delta-V    (meters/second) =     11.19', text)
        self.assertIn('TPI Delta-Vx     (meters/second) =     -1.65', text)
        self.type(' ')  # the plot: its values as text beside it, the delta-V table among them
        nodes = self.ax_nodes()
        text = self.ax_text(nodes)
        for words in ('Total Delta-V (meters/second)', '11.19', 'Xmax', '10.00 km', 'Orbital period: 92.56 minutes'):
            self.assertIn(words, text)
        # Every control is named; the notices and the progress are live regions.
        controls = {'button', 'textbox', 'combobox', 'link', 'application', 'checkbox', 'spinbutton', 'slider'}
        unnamed = [n['role']['value'] for n in nodes
                   if n.get('role', {}).get('value') in controls and not str(n.get('name', {}).get('value', '')).strip()]
        self.assertEqual(unnamed, [])
        live = self.js('return ["progress", "notice", "hint", "spoken"].map(i => getComputedStyle(document.getElementById(i)) &&'
                       ' (document.getElementById(i).getAttribute("aria-live") || document.getElementById(i).getAttribute("role")))')
        self.assertEqual(live, ['status', 'polite', 'polite', 'polite'])
        self.assertEqual(self.js('return document.getElementById("f-mode").labels[0].textContent'), 'Mode')

    def test_tab_reaches_every_control_and_leaves_the_screen(self):
        self.open()
        self.type(' ')
        before = self.js('return CW.typed')
        controls = set(self.js('return [...document.querySelectorAll("button, input, select, a[href], [tabindex]")]'
                               '.filter(e => !e.disabled && e.offsetParent !== null && e.tabIndex >= 0).map(e => e.id || e.textContent)'))
        seen, order = set(), []
        chain = ActionChains(self.driver)
        self.js('document.activeElement.blur(); window.reached = [];'
                'document.addEventListener("focusin", e => reached.push(e.target.id || e.target.textContent))')
        for _ in range(len(controls) + 5):
            chain.send_keys(Keys.TAB)
        chain.perform()
        order = self.js('return reached')
        seen = set(order)
        self.assertEqual(controls - seen, set())
        self.assertIn('screen', order)
        self.assertNotEqual(order[order.index('screen') + 1], 'screen')  # Tab leaves the screen: no trap
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(self.js('return CW.typed'), before)  # no key of these went to the program
        # The browser's own keys stay the browser's while the screen has the focus.
        self.canvas.click()
        for key, code, ctrl in (('f', 'KeyF', True), ('+', 'Equal', True), ('=', 'Equal', True), ('-', 'Minus', True),
                                ('0', 'Digit0', True), ('l', 'KeyL', True), ('r', 'KeyR', True), ('t', 'KeyT', True),
                                ('w', 'KeyW', True), ('v', 'KeyV', True), ('F5', 'F5', False), ('Tab', 'Tab', False)):
            with self.subTest(key=key, ctrl=ctrl):
                taken = self.js('const e = new KeyboardEvent("keydown", {key: arguments[0], code: arguments[1], ctrlKey: arguments[2],'
                                ' bubbles: true, cancelable: true}); document.getElementById("screen").dispatchEvent(e);'
                                'return [e.defaultPrevented, CW.rawKeys.length]', key, code, ctrl)
                self.assertEqual(taken, [False, 0])

    def test_ctrl_c_over_a_selection_copies_it_and_without_one_is_break(self):
        self.open()
        self.type(' 3\n')
        self.js('const r = document.createRange(); r.selectNodeContents(document.getElementById("panel-title"));'
                'getSelection().removeAllRanges(); getSelection().addRange(r); document.getElementById("screen").focus()')
        self.ctrl_c()
        self.type('400\n')  # the program goes on: the copy was no Break
        self.assertIn('X-position', self.screen_text())
        self.js('getSelection().removeAllRanges()')
        self.ctrl_c()
        self.assertEqual(self.settle(('ended',)), 'ended')
        self.assertIn('Ctrl+C', self.by_id('ended-text').text)
        self.assertTrue(self.by_id('run-again').is_displayed())
        self.assertNotIn('Break', self.js('return CW.link()'))

    def test_a_paste_into_an_entry_types_its_characters(self):
        self.open()
        self.type(' 1\n')
        self.js('const t = new DataTransfer(); t.setData("text/plain", arguments[0]);'
                'document.getElementById("screen").dispatchEvent(new ClipboardEvent("paste", {clipboardData: t, bubbles: true, cancelable: true}))',
                '400\r\n10')
        self.settle()
        self.assertIn('? 400', self.screen_text())
        self.assertIn('? 10', self.screen_text())
        self.assertEqual(self.js('return CW.typed'), ' 1\n400\n10')

    def test_a_numpad_digit_is_the_digit_whatever_numlock_is_said_to_be(self):
        self.open()
        self.type(' ')
        for down in ('rawKeyDown', 'char', 'keyUp'):
            event = {'type': down, 'key': '3', 'code': 'Numpad3', 'windowsVirtualKeyCode': 99, 'location': 3}
            if down == 'char':
                event = {'type': 'char', 'text': '3'}
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', event)
        self.settle()
        self.assertIn('\n? 3', self.screen_text())

    def canvas_in_screenshot(self, canvas_id='screen'):
        """The canvas as the screen shows it (device pixels), and its own pixels enlarged by the page's
        whole factor: the number of device pixels that differ at the best of a few offsets."""
        info = self.js('const r = document.getElementById(arguments[0]).getBoundingClientRect();'
                       'return [r.left, r.top, devicePixelRatio, CW.scale.devicePerPixel]', canvas_id)
        shot = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})
        screen = Image.open(io.BytesIO(base64.b64decode(shot['data']))).convert('RGB')
        k = info[3]
        self.assertEqual(k, int(k), 'a whole number of device pixels a pixel')
        own = self.canvas_image(canvas_id)
        big = own.resize((own.width * int(k), own.height * int(k)), Image.NEAREST)
        x0, y0 = round(info[0] * info[2]), round(info[1] * info[2])
        return min(differing_pixels(screen.crop((x0 + dx, y0 + dy, x0 + dx + big.width, y0 + dy + big.height)), big)
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    def test_crisp_at_every_pixel_ratio_and_text_and_plot_at_one_scale(self):
        for (width, height, dpr) in ((1366, 768, 1), (1366, 768, 1.25), (1366, 768, 1.5), (1366, 768, 2), (1366, 768, 3),
                                     (1920, 1080, 1)):
            with self.subTest(width=width, dpr=dpr):
                self.emulate({'width': width, 'height': height, 'deviceScaleFactor': dpr, 'mobile': False})
                self.open()
                text_width = self.js('return document.getElementById("screen").getBoundingClientRect().width')
                self.assertEqual(self.canvas_in_screenshot(), 0)
                self.type(' 3\n400\n10\n0\n30\n0.5\n ')
                self.assertEqual(self.canvas.get_attribute('height'), '480')
                self.assertEqual(self.js('return document.getElementById("screen").getBoundingClientRect().width'), text_width)
                self.assertEqual(self.canvas_in_screenshot(), 0)
                if width == 1920:
                    self.assertEqual(self.js('return CW.scale.devicePerPixel'), 2)  # 1280 x 960 fits below the buttons

    def open_link(self, fragment):
        self.driver.get('about:blank')
        self.driver.get(self.url + '#' + fragment)
        self.canvas = self.by_id('screen')
        return self.settle()

    def test_the_3d_control_its_fields_and_both_views_are_named_and_reached(self):
        self.open_link(MODE1_3D_LINK)
        nodes = self.ax_nodes()
        named = {(n.get('role', {}).get('value'), str(n.get('name', {}).get('value', ''))): n for n in nodes}
        for role, name in (('switch', 'Out of the plane (3-D)'), ('textbox', 'Start Z, cross-track (km)'),
                           ('textbox', 'Start Z velocity (m/s)'), ('button', 'Save the in-plane plot as plot-001.png'),
                           ('image', 'The in-plane plot: X along-track across, Y radial up. Its text follows it on the page.')):
            self.assertIn((role, name), named)
        switch = named[('switch', 'Out of the plane (3-D)')]
        self.assertIn({'name': 'checked', 'value': {'type': 'tristate', 'value': 'true'}}, switch.get('properties', []))
        self.assertIn('cwtracer --3d', switch.get('description', {}).get('value', ''))
        # Both views' text: the in-plane plot's beside the program's screen, which shows the top view.
        text = self.ax_text(nodes)
        for words in ('Relative Motion Between Two Satellites: Top View', "Z'(0)", 'Y(0)  =    -1.00 km',
                      "The top view's start values"):
            self.assertIn(words, text)
        self.assertIn('the in-plane plot beside it', self.js('return document.getElementById("spoken").textContent'))
        # Tab: the control, then its fields, in the panel's order; the in-plane plot's button too.
        self.js('window.reached = []; document.addEventListener("focusin", e => reached.push(e.target.id || e.target.textContent));'
                'document.getElementById("f-vy0").focus()')
        chain = ActionChains(self.driver)
        for _ in range(8):
            chain.send_keys(Keys.TAB)
        chain.perform()
        reached = [r for r in self.js('return reached') if r.startswith('f-')]
        self.assertEqual(reached[:5], ['f-vy0', 'f-3d', 'f-z0', 'f-vz0', 'f-time'])
        self.js('reached.length = 0; document.getElementById("save-transcript").focus()')
        ActionChains(self.driver).send_keys(Keys.TAB).send_keys(Keys.TAB).perform()
        self.assertEqual(self.js('return reached'), ['save-transcript', 'save-plane', 'screen'])
        # The control by the keyboard: Space takes the motion back into the plane.
        self.js('CW.session.old = true; document.getElementById("f-3d").focus()')
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(lambda d: self.js('return CW.session.old === undefined'))
        self.settle()
        self.assertFalse(self.by_id('r-z0').is_displayed())
        self.assertFalse(self.by_id('plane').is_displayed())

    def test_both_views_one_under_the_other_on_a_phone_and_side_by_side_where_they_fit(self):
        for metrics, touch, side in ((PHONE, True, False),
                                     ({'width': 1366, 'height': 768, 'deviceScaleFactor': 1.5, 'mobile': False}, False, False),
                                     ({'width': 1920, 'height': 1080, 'deviceScaleFactor': 1, 'mobile': False}, False, True)):
            with self.subTest(width=metrics['width']):
                self.emulate(metrics, touch)
                self.open_link(MODE1_3D_LINK)
                self.assertLessEqual(self.js('return document.documentElement.scrollWidth'), metrics['width'])
                plane, screen = self.js('return ["plane-screen", "screen"].map(i => { const r = document.getElementById(i)'
                                        '.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })')
                for box in (plane, screen):
                    self.assertGreaterEqual(box[0], 0)
                    self.assertLessEqual(box[2], metrics['width'])
                self.assertAlmostEqual(plane[2] - plane[0], screen[2] - screen[0], places=3)  # one scale for both
                self.assertAlmostEqual(plane[3] - plane[1], screen[3] - screen[1], places=3)
                if side:
                    self.assertLessEqual(plane[2], screen[0])
                    self.assertAlmostEqual(plane[1], screen[1], delta=1)
                else:
                    self.assertLessEqual(plane[3], screen[1])
                if metrics is not PHONE:  # at a whole number of device pixels a pixel: crisp
                    self.assertEqual(self.canvas_in_screenshot('plane-screen'), 0)
                self.tearDown()

    def serve_copy(self, leave_out):
        """The site copied into the test's folder without one file, served: its address."""
        copy = os.path.join(self.folder(), 'site')
        shutil.copytree(page_test.SITE, copy, ignore=shutil.ignore_patterns(leave_out))
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(page_test.Quiet, directory=copy))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        return 'http://127.0.0.1:%d/index.html' % server.server_address[1]

    def test_a_page_that_cannot_load_its_program_says_why_and_how_to_serve_it(self):
        for url, words in (('file://' + os.path.join(page_test.SITE, 'index.html'), 'cannot run from a file'),
                           (self.serve_copy('cwtracer.wasm'), 'its program did not load'),
                           (self.serve_copy('cwtracer.js'), 'cwtracer.js did not load'),
                           (self.serve_copy('default8x16.psf'), 'its font file did not load')):
            with self.subTest(words=words):
                self.driver.get('about:blank')
                self.driver.get(url)
                self.canvas = self.by_id('screen')
                # Without its program the page has no CW object: its state alone is waited for.
                WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(lambda d: self.state() == 'ended')
                self.assertEqual(self.canvas.get_attribute('data-exit'), '1')
                notice = self.by_id('notice').text
                self.assertIn(words, notice)
                self.assertIn('python3 -m http.server', notice)
                self.assertFalse(self.by_id('loading').is_displayed())

    def test_loading_is_told_until_the_first_wait(self):
        release = threading.Event()

        class Slow(page_test.Quiet):
            def do_GET(self):
                if self.path.endswith('.wasm'):
                    release.wait(HANG_SEC)
                super().do_GET()
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Slow, directory=page_test.SITE))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        self.addCleanup(release.set)
        self.driver.get('about:blank')
        self.driver.get('http://127.0.0.1:%d/index.html' % server.server_address[1])
        self.canvas = self.by_id('screen')
        self.assertTrue(self.by_id('loading').is_displayed())
        self.assertEqual(self.by_id('loading').text, 'Loading cwtracer …')
        self.assertEqual(self.state(), 'busy')
        release.set()
        self.assertEqual(self.settle(), 'key')
        self.assertFalse(self.by_id('loading').is_displayed())


if __name__ == '__main__':
    page_test.SITE, page_test.NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
