#!/usr/bin/env python3
"""The web page's size and speed in headless Chromium: the .wasm and .js bytes, the time from
opening the page to its first key wait, from Ctrl+C during a 10^8-dot path to the end, the
parameter panel's plot after a change (a 10^5-dot path), a 100 kB #keys= link's replay against the
native program's run of the same keys, and Ctrl+C during a replay.

Usage: web_page.py SITE_DIR [RUNS] [NATIVE_PROGRAM]
"""
import functools
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import chromium  # noqa: E402 (the page tests' browser, reached at 127.0.0.1)
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

LONG_PATH = ' 2\n400\n3\n1\n1\n23140000\n0.2314\n'  # 10^8 dots on many pixels
# The panel's ellipse of 10^5 dots on many pixels (each needs its own sine and cosine).
PANEL = 'mode=2&alt=400&x0=3&y0=1&t=23140&step=0.2314'
# 100 kB of keys typed into an entry (which keeps 255), then to a plot; the same session with 10 of
# them (what a fresh page spends on the program's first run, its code compiled on first use).
REPLAY = ' 1\n' + 'x' * 100000 + '<Esc>400\n0\n-1\n0\n0\n2\n0.5\n'
REPLAY_SHORT = ' 1\n' + 'x' * 10 + '<Esc>400\n0\n-1\n0\n0\n2\n0.5\n'
MENUS = ' ' + '5\n' * 400000  # a replay of many screens, for Ctrl+C during it


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Isolated(Quiet):
    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()


def summary(values, unit='ms'):
    return 'median %.1f %s (min %.1f, max %.1f, %d runs)' % (statistics.median(values), unit, min(values), max(values),
                                                             len(values))


def main():
    site = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    native = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    for stem in ('cwtracer', 'cwtracer-threads'):
        names = [stem + '.wasm', stem + '.js'] + ([stem + '.worker.js'] if stem.endswith('threads') else [])
        size = sum(os.path.getsize(os.path.join(site, n)) for n in names)
        print('%s: %d bytes (%.2f MB)' % (' + '.join(names), size, size / 1e6))
    tmp = tempfile.mkdtemp(prefix='cw-bench-')
    os.environ['TMPDIR'] = tmp
    urls = {}
    servers = []
    for kind, handler in (('one thread', Quiet), ('threads', Isolated)):
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(handler, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
        urls[kind] = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    url = urls['one thread']
    browser, driver = chromium.start(os.path.join(tmp, 'profile'), 120)
    state = lambda: driver.find_element(By.ID, 'screen').get_attribute('data-state')
    js = driver.execute_script

    def wait(condition):
        WebDriverWait(driver, 120, poll_frequency=0.02).until(lambda d: condition())

    def ctrl_c():
        ActionChains(driver).key_down(Keys.CONTROL).send_keys('c').key_up(Keys.CONTROL).perform()

    try:
        first, breaks = [], []
        for _ in range(runs):
            driver.get('about:blank')
            driver.get(url)
            wait(lambda: state() == 'key')
            first.append(js('return CW.firstKeyWaitMs'))
            driver.get('about:blank')
            driver.get(url + '#keys=' + LONG_PATH.replace('\n', '%0A'))
            wait(lambda: driver.find_element(By.ID, 'progress').text != '')
            ctrl_c()
            wait(lambda: state() == 'ended')
            breaks.append(js('return CW.endedMs - CW.lastKeyMs'))
        print('opening to the first key wait: median %.0f ms (min %.0f, max %.0f, %d runs)' %
              (statistics.median(first), min(first), max(first), runs))
        print('Ctrl+C during a 10^8-dot path to the end: median %.0f ms (min %.0f, max %.0f)' %
              (statistics.median(breaks), min(breaks), max(breaks)))

        # The panel: a change of a field to its plot on the page (the session from its title to the
        # plot drawn and shown), after a few changes to warm the program's code.
        for kind in ('one thread', 'threads'):
            driver.get('about:blank')
            driver.get(urls[kind] + '#' + PANEL)
            wait(lambda: state() == 'key')
            times = []
            for i in range(runs * 4 + 3):
                js('CW.session.old = true; const e = document.getElementById("f-x0");'
                   'e.value = arguments[0]; e.dispatchEvent(new Event("input"))', '%.1f' % (3 + 0.1 * (i % 7)))
                wait(lambda: js('return CW.session.old === undefined && CW.session.plotShownMs !== undefined'))
                if i >= 3:
                    times.append(js('return CW.session.plotShownMs - CW.formChangedMs'))
                wait(lambda: state() == 'key')
            print('the panel, a change to its plot of 10^5 dots shown (%s): %s' % (kind, summary(times)))

        # A 100 kB link: from the session's start to the plot at its end, opened in a fresh page
        # (the program's code still cold) and again in the same page (a new link in the tab).
        link = '#keys=' + urllib.parse.quote(REPLAY, safe='')
        cold, warm, cold_short = [], [], []
        for _ in range(runs):
            driver.get('about:blank')
            driver.get(url + '#keys=' + urllib.parse.quote(REPLAY_SHORT, safe=''))
            wait(lambda: state() == 'key')
            cold_short.append(js('return CW.session.plotShownMs - CW.session.startMs'))
            driver.get('about:blank')
            driver.get(url + link)
            wait(lambda: state() == 'key')
            cold.append(js('return CW.session.plotShownMs - CW.session.startMs'))
            for again in (link + '&', link):  # another address each time (an empty part is no part)
                js('CW.session.old = true; location.hash = arguments[0]', again)
                wait(lambda: js('return CW.session.old === undefined') and state() == 'key')
                warm.append(js('return CW.session.plotShownMs - CW.session.startMs'))
        print('a 100 kB #keys= link, its session to the plot, fresh page: %s' % summary(cold))
        print('the same, again in the page: %s' % summary(warm))
        print('the same session with 10 keys in the entry, fresh page: %s' % summary(cold_short))
        if native:
            with open(os.path.join(tmp, 'replay.keys'), 'w') as f:
                f.write(REPLAY)
            runs_native = []
            for _ in range(runs * 4):
                t = time.perf_counter()
                subprocess.run([native, '--keys', os.path.join(tmp, 'replay.keys')], stdout=subprocess.DEVNULL, check=False)
                runs_native.append((time.perf_counter() - t) * 1000)
            print('the same keys natively (the whole headless run, process start included): %s' % summary(runs_native))
            print('the page against the native run: %.1fx fresh, %.1fx again' %
                  (statistics.median(cold) / statistics.median(runs_native),
                   statistics.median(warm) / statistics.median(runs_native)))

        # Ctrl+C during a replay: from the key to the end of the program.
        taken = []
        for _ in range(runs):
            driver.get('about:blank')
            driver.get(url + '#keys=' + urllib.parse.quote(MENUS, safe=''))
            wait(lambda: "Typing the link's keys" in driver.find_element(By.ID, 'progress').text)
            ctrl_c()
            wait(lambda: state() == 'ended')
            taken.append(js('return CW.endedMs - CW.lastKeyMs'))
        print('Ctrl+C during a replay to the end: %s' % summary(taken))
    finally:
        driver.quit()
        browser.stop(120)
        for server in servers:
            server.shutdown()


if __name__ == '__main__':
    main()
