#!/usr/bin/env python3
"""The web page's size and speed in headless Chromium: the .wasm and .js bytes, the time from
opening the page to its first key wait, and from Ctrl+C during a 10^8-dot path to the end.

Usage: web_page.py SITE_DIR [RUNS]
"""
import functools
import http.server
import os
import statistics
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import chromium  # noqa: E402 (the page tests' browser, reached at 127.0.0.1)
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

LONG_PATH = ' 2\n400\n3\n1\n1\n23140000\n0.2314\n'  # 10^8 dots on many pixels


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    site = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for stem in ('cwtracer', 'cwtracer-threads'):
        names = [stem + '.wasm', stem + '.js'] + ([stem + '.worker.js'] if stem.endswith('threads') else [])
        size = sum(os.path.getsize(os.path.join(site, n)) for n in names)
        print('%s: %d bytes (%.2f MB)' % (' + '.join(names), size, size / 1e6))
    tmp = tempfile.mkdtemp(prefix='cw-bench-')
    os.environ['TMPDIR'] = tmp
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    browser, driver = chromium.start(os.path.join(tmp, 'profile'), 120)
    state = lambda: driver.find_element(By.ID, 'screen').get_attribute('data-state')
    try:
        first, breaks = [], []
        for _ in range(runs):
            driver.get('about:blank')
            driver.get(url)
            WebDriverWait(driver, 120, poll_frequency=0.02).until(lambda d: state() == 'key')
            first.append(driver.execute_script('return CW.firstKeyWaitMs'))
            driver.get('about:blank')
            driver.get(url + '#keys=' + LONG_PATH.replace('\n', '%0A'))
            WebDriverWait(driver, 120, poll_frequency=0.02).until(lambda d: d.find_element(By.ID, 'progress').text != '')
            ActionChains(driver).key_down(Keys.CONTROL).send_keys('c').key_up(Keys.CONTROL).perform()
            WebDriverWait(driver, 120, poll_frequency=0.02).until(lambda d: state() == 'ended')
            breaks.append(driver.execute_script('return CW.endedMs - CW.lastKeyMs'))
        print('opening to the first key wait: median %.0f ms (min %.0f, max %.0f, %d runs)' %
              (statistics.median(first), min(first), max(first), runs))
        print('Ctrl+C during a 10^8-dot path to the end: median %.0f ms (min %.0f, max %.0f)' %
              (statistics.median(breaks), min(breaks), max(breaks)))
    finally:
        driver.quit()
        browser.stop(120)
        server.shutdown()


if __name__ == '__main__':
    main()
