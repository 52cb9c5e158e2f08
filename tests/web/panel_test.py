#!/usr/bin/env python3
"""The page's parameter panel and its links in headless Chromium, held to the native program: a
parameter link's plot is the native plot of the same values, a change plots again, the panel's
session goes on in the dialogs; every link works (a finished session's, after Ctrl+C, a new one in
the same tab), every bad part of one is told; a long link replays without freezing the page.

Usage: panel_test.py SITE_DIR NATIVE_PROGRAM [unittest options]
"""
import os
import sys
import unittest
import urllib.parse

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

import page_test
from page_test import HANG_SEC, MODE1, MODE2, MODE3, PageCase, differing_pixels, png_pixels, run_native

# A replay this long is far beyond what a page could take a repaint a key for (about 1 ms each),
# and far within what it takes without (the benchmark, bench/web_page.py, gives the figure).
REPLAY_BOUND_SEC = 20


class PanelTest(PageCase):
    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def open_link(self, fragment, settle=True):
        self.driver.get('about:blank')
        self.driver.get(self.url + '#' + fragment)
        self.canvas = self.by_id('screen')
        return self.settle() if settle else None

    def notices(self):
        return self.js('return [...document.querySelectorAll("#notice p")].map(p => p.textContent)')

    def new_session_after(self, action):
        """Runs action and waits for the session it starts (in the same document: no reload)."""
        self.js('CW.session.old = true; window.sameDocument = true')
        action()
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(lambda d: self.js('return CW.session.old === undefined'))
        state = self.settle()
        self.assertTrue(self.js('return window.sameDocument === true'))
        return state

    def native_png(self, keys, *args):
        native = self.folder()
        run_native(keys, native, '--plots', native, *args)
        return Image.open(os.path.join(native, 'plot-001.png')).convert('RGB')

    def test_parameter_links_give_the_native_plot_of_their_values(self):
        for fragment, keys, truth in (
                ('mode=3&alt=400&x0=10&y0=0&t=30&step=0.5&truth=cartesian', MODE3, ('--truth=cartesian',)),
                ('mode=1&alt=400&x0=0&y0=-1&vx0=0.5&vy0=0&t=60&step=0.25', ' 1\n400\n0\n-1\n0.5\n0\n1\n60\n0.25\nk', ()),
                ('mode=2&alt=35786&x0=0&y0=1&t=period&step=5&truth=curvilinear', ' 2\n35786\n0\n1\n2\n5\nk', ('--truth=curvilinear',)),
                ('mode=1&alt=400&x0=0&y0=-1&vx0=0&vy0=0&t=period&step=0.5', ' 1\n400\n0\n-1\n0\n0\n2\n0.5\nk', ())):
            with self.subTest(fragment=fragment):
                self.assertEqual(self.open_link(fragment), 'key')
                self.assertEqual(self.canvas.get_attribute('height'), '480')
                self.assertEqual(differing_pixels(self.canvas_image(), self.native_png(keys + 'n\n', *truth)), 0)
                self.assertEqual(self.notices(), [])
                given = dict(p.split('=') for p in fragment.split('&'))
                for name in ('alt', 'x0', 'y0', 'step'):
                    self.assertEqual(self.by_id('f-' + name).get_attribute('value'), given[name])
                # The link of the panel's plot is the parameter link itself.
                self.assertEqual(self.js('return CW.link()').split('#', 1)[1], fragment)
        results = self.by_id('results-body').text  # the last plot's values, as text beside it
        self.assertIn('Orbital period: 92.56 minutes', results)
        self.assertIn("Y(0) -1.00 km", results)

    def test_a_change_plots_again_and_the_plot_goes_on_in_the_dialogs(self):
        self.open_link('mode=3&alt=400&x0=10&y0=0&t=30&step=0.5')
        self.assertIn('Total Delta-V (meters/second) 11.19', self.by_id('results-body').text)
        step = self.by_id('f-step')
        self.new_session_after(lambda: (step.clear(), step.send_keys('1')))
        keys = ' 3\n400\n10\n0\n30\n1\n '
        self.assertEqual(differing_pixels(self.canvas_image(), self.native_png(keys + 'kn\n')), 0)
        self.assertIn('#mode=3&alt=400&x0=10&y0=0&t=30&step=1', self.driver.current_url)
        # A value that breaks its rule: the dialog's reason beside the field, and nothing run.
        alt = self.by_id('f-alt')
        self.js('CW.session.untouched = true')
        alt.clear()
        alt.send_keys('0')
        self.assertEqual(alt.get_attribute('aria-invalid'), 'true')
        self.assertIn('the altitude must be greater than 0', self.by_id('w-alt').text)
        self.assertTrue(self.js('return CW.session.untouched === true'))
        self.new_session_after(lambda: (alt.clear(), alt.send_keys('400')))
        self.assertEqual(self.by_id('w-alt').text, '')
        # The panel's plot is saved, and goes on in the classic dialogs: its link then types its keys.
        native = self.folder()
        run_native(keys + 'kn\n', native, '--data', native)
        with open(os.path.join(native, 'plot-001.json'), 'rb') as f:
            self.assertEqual(self.saved_data()['plot-001.json'], f.read())
        self.canvas.click()
        self.type('k')
        self.assertIn('Another selection', self.js('return document.getElementById("screen-text").textContent'))
        self.assertTrue(self.js('return CW.link()').endswith('#keys=' + urllib.parse.quote(keys + 'k', safe='')))
        self.type('y\n')
        self.assertIn('Relative Motion Menu', self.js('return document.getElementById("screen-text").textContent'))

    def native_plot_and_files(self, keys, *args):
        """The native program headless on keys with args: its first plot (pixels) and data files, by name."""
        native = self.folder()
        run_native(keys, native, '--plots', native, '--data', native, *args)
        files = {}
        for n in os.listdir(native):
            if n.endswith(('.csv', '.json')):
                with open(os.path.join(native, n), 'rb') as f:
                    files[n] = f.read()
        return Image.open(os.path.join(native, 'plot-001.png')).convert('RGB'), files

    def test_safety_and_eccentric_links_give_the_native_plot_and_files(self):
        # Parameter links (the panel's view) and key links (the classic view), each with options; the
        # link of the session it starts is the link itself.
        aimed = MODE3 + 'n\n'
        for fragment, keys, args in (
                ('mode=3&alt=400&x0=10&y0=0&t=30&step=0.5&safety=0.5', MODE3 + 'n\n', ('--safety=0.5',)),
                ('mode=1&alt=400&x0=0&y0=-1&vx0=0&vy0=0&t=period&step=0.5&truth=cartesian&ecc=0.1&nu0=30',
                 MODE1 + 'n\n', ('--truth', '--ecc', '0.1', '--nu0', '30')),
                ('safety&aim=1%2C0&drift-hours=12&keys=' + urllib.parse.quote(MODE3[:-1], safe=''), aimed,
                 ('--safety', '--aim', '1,0', '--drift-hours', '12')),
                ('truth=cartesian&ecc=0.3&model=cw&keys=' + urllib.parse.quote(MODE2[:-1], safe=''), MODE2 + 'n\n',
                 ('--truth', '--ecc', '0.3', '--model', 'cw')),
                ('model=ya&keys=' + urllib.parse.quote(MODE2[:-1], safe=''), MODE2 + 'n\n', ('--model', 'ya'))):
            with self.subTest(fragment=fragment):
                self.assertEqual(self.open_link(fragment), 'key')
                self.assertEqual(self.notices(), [])
                png, files = self.native_plot_and_files(keys, *args)
                self.assertEqual(differing_pixels(self.canvas_image(), png), 0)
                self.assertEqual(self.saved_data(), files)
                self.assertEqual(self.js('return CW.link()').split('#', 1)[1], fragment)

    def test_every_bad_option_of_a_link_is_told_on_its_own(self):
        mode3 = '&keys=' + urllib.parse.quote(MODE3[:-1], safe='')
        for fragment, told, args in (
                ('safety=-1&ecc=2&nu0=x&model=z&drift-hours=0&aim=1' + mode3,
                 ("model=z: --model takes cw or ya, not 'z'", "ecc=: --ecc takes an eccentricity from 0 to less than 1, not '2'",
                  "nu0=: --nu0 takes a true anomaly", "safety=: --safety takes a keep-out radius in km above 0, not '-1'",
                  "aim=: --aim takes X,Y in km", "drift-hours=: --drift-hours takes hours above 0"), ()),
                # Options that break a rule between them: the target's orbit is kept, the checks are not.
                ('safety&ecc=0.1' + mode3, ('--safety and --aim take the CW motion about a circular target',),
                 ('--ecc', '0.1')),
                ('safety=1&model=ya' + mode3, ('--safety and --aim take the CW motion',), ('--model', 'ya')),
                ('nu0=30' + mode3, ('--nu0 needs --ecc',), ()),
                ('drift-hours=5&aim=2%2C0' + mode3, ('--drift-hours needs --safety',), ('--aim', '2,0')),
                ('truth=curvilinear&ecc=0.1' + mode3, ('--truth=curvilinear needs a circular target',),
                 ('--truth=curvilinear',)),
                ('ecc&safety&safety=1' + mode3, ('safety= more than once', 'ecc has no value'), ())):
            with self.subTest(fragment=fragment):
                self.assertEqual(self.open_link(fragment), 'key')
                notices = self.notices()
                self.assertEqual(len(notices), len(told), notices)
                for words, notice in zip(told, notices):
                    self.assertIn(words, notice)
                # The rest of the link runs as the native program with the options taken.
                png, _ = self.native_plot_and_files(MODE3 + 'n\n', *args)
                self.assertEqual(differing_pixels(self.canvas_image(), png), 0)

    def test_the_panel_takes_the_options_and_its_link_keeps_them(self):
        form = 'mode=3&alt=400&x0=10&y0=0&t=30&step=0.5'
        self.open_link(form)
        link = lambda: self.js('return CW.link()').split('#', 1)[1]
        self.new_session_after(lambda: self.by_id('o-safety').click())
        self.assertEqual(link(), form + '&safety')
        keep_out = self.by_id('o-keepout')
        self.new_session_after(lambda: keep_out.send_keys('0.5'))
        self.assertEqual(link(), form + '&safety=0.5')
        # A value that breaks its rule: the program's reason beside it, and nothing run.
        self.js('CW.session.untouched = true')
        keep_out.send_keys('x')
        self.assertEqual(keep_out.get_attribute('aria-invalid'), 'true')
        self.assertIn("--safety takes a keep-out radius in km above 0, not '0.5x'", self.by_id('w-o-keepout').text)
        self.assertTrue(self.js('return CW.session.untouched === true'))
        self.new_session_after(lambda: keep_out.send_keys(Keys.BACKSPACE))
        png, files = self.native_plot_and_files(MODE3 + 'n\n', '--safety=0.5')
        self.assertEqual(differing_pixels(self.canvas_image(), png), 0)
        # The target's orbit and the model instead.
        self.new_session_after(lambda: self.by_id('o-safety').click())
        self.new_session_after(lambda: self.by_id('o-ecc').send_keys('0.2'))
        self.new_session_after(lambda: self.by_id('o-nu0').send_keys('45'))
        self.new_session_after(lambda: Select(self.by_id('o-model')).select_by_value('cw'))
        self.assertEqual(link(), form + '&ecc=0.2&nu0=45&model=cw')
        png, files = self.native_plot_and_files(MODE3 + 'n\n', '--ecc', '0.2', '--nu0', '45', '--model', 'cw')
        self.assertEqual(differing_pixels(self.canvas_image(), png), 0)
        self.assertEqual(self.saved_data(), files)
        # The link opens the panel at the same options (the radius of checks not asked for is not in it).
        self.open_link(link())
        self.assertEqual([self.by_id(i).get_attribute('value') for i in ('o-keepout', 'o-ecc', 'o-nu0', 'o-model')],
                         ['', '0.2', '45', 'cw'])
        self.assertFalse(self.by_id('o-safety').is_selected())
        # In the classic view too: the keys typed on go with the options.
        self.canvas.click()
        self.type('k')
        self.assertTrue(self.js('return CW.link()').split('#', 1)[1].startswith('ecc=0.2&nu0=45&model=cw&keys='))

    def test_every_bad_part_of_a_link_is_told_on_its_own(self):
        for fragment, told in (
                ('mode=3&alt=0&foo=1&x0=1&x0=2&step=%E0%A4', ('"foo=1"', 'x0= more than once', 'step= is not URL-encoded',
                                                            'the altitude must be greater than 0', 'Nothing was plotted')),
                ('mode=7&alt=400', ('mode=7: the selection must be 1, 2 or 3', 'Nothing was plotted')),
                ('mode=3&t=period', ('t=period is for modes 1 and 2', 'Nothing was plotted')),
                ('mode=2&vx0=3&t=-1', ('vx0= is for mode 1 only', 'the simulation time must be greater than 0',
                                       'Nothing was plotted')),
                ('keys=%201%0A&keys=%202%0A', ('keys= more than once',)),
                ('keys=%201%0A&alt=5', ('alt= is left out',)),
                ('truth=polar&keys=%201%0A', ("truth= takes cartesian or curvilinear, not 'polar'",)),
                ('3d=yes&keys=%201%0A', ('3d takes no value (or 3d=1), not "yes": the motion stays in the plane',)),
                ('3d&3d&keys=%201%0A', ('3d= more than once',)),
                ('mode=3&alt=400&z0=1', ('z0= is for the motion out of the plane',)),
                ('mode=3&alt=400&3d&z0=1&vz0=2&t=0', ('vz0= is for modes 1 and 2', 'the rendezvous time must be',
                                                      'Nothing was plotted')),
                ('3d=0&mode=1&vz0=1', ('3d takes no value (or 3d=1), not "0"', 'vz0= is for the motion out of the plane'))):
            with self.subTest(fragment=fragment):
                self.open_link(fragment)
                notices = self.notices()
                self.assertEqual(len(notices), len(told), notices)
                for words, notice in zip(told, notices):
                    self.assertIn(words, notice)
                if 'Nothing was plotted' in told:
                    self.assertIn('Program CWTRACER', self.js('return document.getElementById("screen-text").textContent'))

    def test_3d_parameter_links_give_both_native_plots_and_files(self):
        # The panel's plot out of the plane: its in-plane plot beside the program's screen, which shows
        # the top view; both, and the data, as --3d --plots --data write them.
        for fragment, keys, truth in (
                ('mode=3&alt=400&x0=10&y0=0&3d&z0=1&t=30&step=0.5&truth=cartesian', ' 3\n400\n10\n0\n1\n30\n0.5\n k',
                 ('--truth=cartesian',)),
                ('mode=1&alt=400&x0=0&y0=-1&vx0=0.5&vy0=0&3d&z0=-2&vz0=1&t=60&step=0.25',
                 ' 1\n400\n0\n-1\n0.5\n0\n-2\n1\n1\n60\n0.25\nk', ()),
                ('mode=2&alt=400&x0=0&y0=1&3d&z0=0.5&vz0=-0.3&t=period&step=0.25', ' 2\n400\n0\n1\n0.5\n-0.3\n2\n0.25\nk', ())):
            with self.subTest(fragment=fragment):
                native = self.native_files(keys + 'kn\n', '--3d', *truth)
                self.assertEqual(self.open_link(fragment), 'key')
                self.assertEqual(self.notices(), [])
                self.assertTrue(self.by_id('plane').is_displayed())
                self.assertEqual(differing_pixels(self.canvas_image('plane-screen'), png_pixels(native['plot-001.png'])), 0)
                self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-002.png'])), 0)
                self.assertEqual(self.by_id('f-3d').get_attribute('aria-checked'), 'true')
                given = dict(p.split('=') for p in fragment.split('&') if '=' in p)
                for name in ('z0', 'vz0'):
                    if name in given:
                        self.assertEqual(self.by_id('f-' + name).get_attribute('value'), given[name])
                self.assertEqual(self.js('return CW.link()').split('#', 1)[1], fragment)
                for button, name in (('save-plane', 'plot-001.png'), ('save-plot', 'plot-002.png')):
                    png = self.saved(button, [name])[name]
                    self.assertEqual(differing_pixels(png_pixels(png), png_pixels(native[name])), 0, name)
                for name, data in self.saved_data().items():
                    self.assertEqual(data, native[name], name)
                results = self.by_id('results-body').text
                self.assertIn("The top view's start values", results)
                self.assertIn('Z(0) ' + '%.2f km' % float(given['z0']), results)
        # Going on in the dialogs leaves the panel's plot: the link types the keys, out of the plane.
        self.canvas.click()
        self.type('k')
        self.assertIn('Another selection', self.js('return document.getElementById("screen-text").textContent'))
        self.assertFalse(self.by_id('plane').is_displayed())
        # (the panel typed a space at the in-plane plot, on to its top view)
        self.assertTrue(self.js('return CW.link()').endswith('#3d&keys=' + urllib.parse.quote(keys[:-1] + ' k', safe='')))

    def test_the_3d_control_shows_its_fields_and_plots_out_of_the_plane_and_back(self):
        self.open_link('mode=3&alt=400&x0=10&y0=0&t=30&step=0.5')
        self.assertFalse(self.by_id('plane').is_displayed())
        three_d = self.by_id('f-3d')
        # The cross-track fields with the control, the Z velocity only where the mode takes it.
        for mode, checked, shown in ((3, False, ()), (3, True, ('z0',)), (1, True, ('z0', 'vz0')), (2, True, ('z0', 'vz0')),
                                     (1, False, ())):
            with self.subTest(mode=mode, checked=checked):
                if self.by_id('f-mode').get_attribute('value') != str(mode):
                    self.new_session_after(lambda: Select(self.by_id('f-mode')).select_by_value(str(mode)))
                if (three_d.get_attribute('aria-checked') == 'true') != checked:
                    self.new_session_after(three_d.click)
                self.assertEqual(tuple(n for n in ('z0', 'vz0') if self.by_id('r-' + n).is_displayed()), shown)
                self.assertEqual(self.by_id('plane').is_displayed(), checked)
                self.assertEqual('&3d&z0=' in self.driver.current_url, checked)
        # Mode 3 out of the plane: the panel's values typed into --3d's dialogs, as the dialog reads
        # each (a Z of "1,5" is 1; the dialogs hold no rule for it, so it is never refused).
        self.new_session_after(lambda: Select(self.by_id('f-mode')).select_by_value('3'))
        self.new_session_after(three_d.click)
        z0 = self.by_id('f-z0')
        self.new_session_after(lambda: (z0.clear(), z0.send_keys('1,5')))
        self.assertEqual(z0.get_attribute('aria-invalid'), 'false')
        self.assertEqual(self.by_id('w-z0').text, '')
        native = self.native_files(' 3\n400\n10\n0\n1,5\n30\n0.5\n kkn\n', '--3d')
        self.assertEqual(differing_pixels(self.canvas_image('plane-screen'), png_pixels(native['plot-001.png'])), 0)
        self.assertEqual(differing_pixels(self.canvas_image(), png_pixels(native['plot-002.png'])), 0)
        self.assertIn('&3d&z0=1%2C5&', self.driver.current_url)
        # The fields the dialogs refuse, with their reasons, out of the plane as in it: nothing runs.
        step = self.by_id('f-step')
        self.js('CW.session.untouched = true')
        step.clear()
        step.send_keys('0')
        self.assertEqual(step.get_attribute('aria-invalid'), 'true')
        self.assertIn('The dialog would ask again: the plot step must be greater than 0', self.by_id('w-step').text)
        self.assertTrue(self.js('return CW.session.untouched === true'))
        self.new_session_after(lambda: (step.clear(), step.send_keys('0.5')))
        # Back in the plane: the plot of the same values without --3d, the top view gone.
        self.new_session_after(three_d.click)
        self.assertFalse(self.by_id('plane').is_displayed())
        self.assertFalse(self.by_id('r-z0').is_displayed())
        self.assertEqual(differing_pixels(self.canvas_image(), self.native_png(MODE3 + 'n\n')), 0)
        self.assertEqual(self.js('return CW.link()').split('#', 1)[1], 'mode=3&alt=400&x0=10&y0=0&t=30&step=0.5')

    def test_links_always_work(self):
        # A finished session: its link stops before its last answer, and goes on from that question.
        self.open(MODE2 + 'n\n')
        self.assertEqual(self.state(), 'ended')
        self.assertTrue(self.by_id('run-again').is_displayed() and self.by_id('fresh-start').is_displayed())
        link = self.js('return CW.link()')
        self.assertTrue(link.endswith('#keys=' + urllib.parse.quote(MODE2, safe='')), link)
        self.assertEqual(self.new_session_after(lambda: self.by_id('run-again').click()), 'key')
        self.assertIn('Another selection', self.js('return document.getElementById("screen-text").textContent'))
        self.type('y\n')
        self.assertIn('Relative Motion Menu', self.js('return document.getElementById("screen-text").textContent'))
        # Ctrl+C: the link types what was typed, no Break.
        self.ctrl_c()
        self.settle(('ended',))
        self.assertTrue(self.js('return CW.link()').endswith('#keys=' + urllib.parse.quote(MODE2 + 'y\n', safe='')))
        # A new link in the same tab starts its session.
        keys = ' 2\n400\n0\n2\n2\n0.5\n'
        self.new_session_after(lambda: self.js('location.hash = "#keys=" + encodeURIComponent(arguments[0])', keys))
        self.assertEqual(self.transcript(), run_native(keys, self.folder()).rsplit(b'=== end', 1)[0])
        # Back goes to the question before this one; New session to the title.
        self.new_session_after(lambda: self.by_id('back').click())
        self.assertIn('Please input the plot step size', self.js('return document.getElementById("screen-text").textContent'))
        self.new_session_after(lambda: self.by_id('new-session').click())
        self.assertIn('Program CWTRACER', self.js('return document.getElementById("screen-text").textContent'))
        # Copy link: copied, or where the clipboard cannot be reached, the link to select.
        self.type(' 1\n')
        self.by_id('copy-link').click()
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: self.by_id('link-box').is_displayed() or any('Copied the link' in n for n in self.notices()))
        if self.by_id('link-box').is_displayed():
            self.assertEqual(self.by_id('link-field').get_attribute('value'), self.js('return CW.link()'))
            self.assertEqual(self.js('return document.activeElement.id'), 'link-field')

    def test_a_break_in_a_link_ends_it_and_its_link_stops_before_the_break(self):
        # At a question, and inside an entry whose keys are taken a stretch at a time.
        for before, after in ((MODE2, 'y\n'), (' 2\n40', '0\n0\n')):
            with self.subTest(before=before):
                self.open(before + '<Break>' + after)
                self.assertEqual(self.state(), 'ended')
                self.assertEqual(self.canvas.get_attribute('data-exit'), '0')
                self.assertTrue(self.js('return CW.link()').endswith('#keys=' + urllib.parse.quote(before, safe='')))

    def test_a_long_link_replays_within_the_bound_and_ctrl_c_stops_a_replay(self):
        # 100 kB of keys in an entry (the entry keeps 255 of them), then to the plot.
        keys = ' 1\n' + 'x' * 100000 + '<Esc>400\n0\n-1\n0\n0\n2\n0.5\n'
        self.open(keys)
        self.assertEqual(self.state(), 'key')
        self.assertLess(self.js('return CW.session.replayEndMs - CW.session.startMs') / 1000, REPLAY_BOUND_SEC)
        self.assertEqual(self.transcript(), run_native(keys, self.folder()).rsplit(b'=== end', 1)[0])
        # A replay of many screens, stopped by Ctrl+C while it runs: the page took the key at once.
        menus = 400000
        self.open(' ' + '5\n' * menus, settle=False)
        WebDriverWait(self.driver, HANG_SEC, poll_frequency=0.05).until(
            lambda d: "Typing the link's keys" in self.by_id('progress').text)
        self.ctrl_c()
        self.assertEqual(self.settle(('ended',)), 'ended')
        self.assertLess(self.js('return CW.transcript.length'), menus)
        self.assertTrue(self.js('return CW.transcript[CW.transcript.length - 1]').startswith('=== end'))
        self.assertIn(' break\n', self.js('return CW.transcript[CW.transcript.length - 1]'))


if __name__ == '__main__':
    page_test.SITE, page_test.NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
