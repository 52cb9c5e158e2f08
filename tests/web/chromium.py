"""Headless Chromium for the page's tests and benchmark, reached at 127.0.0.1 only: the browser
started here with its DevTools port on 127.0.0.1 and chromedriver attached to it, so that a minimal
system without /etc/hosts (no name localhost) runs them too."""
import os
import subprocess
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils


class LoopbackService(Service):
    """chromedriver reached at 127.0.0.1 rather than by the name localhost."""

    @property
    def service_url(self):
        return 'http://127.0.0.1:%d' % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, '127.0.0.1')


class Browser:
    """The Chromium process (chromedriver, left to start it, would reach it by the name localhost)."""

    def __init__(self, process, address):
        self.process, self.address = process, address

    def stop(self, hang_sec):
        self.process.terminate()
        try:
            self.process.wait(timeout=hang_sec)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def start(profile, hang_sec):
    """Starts Chromium with its profile in the new folder profile and attaches chromedriver to it:
    (browser, driver). hang_sec bounds a browser that never opens its port."""
    os.mkdir(profile)
    # Chromium refuses to start as root with its sandbox; any other user keeps it.
    sandbox = ['--no-sandbox'] if hasattr(os, 'geteuid') and os.geteuid() == 0 else []
    process = subprocess.Popen(
        ['/usr/bin/chromium', '--headless=new', *sandbox, '--disable-gpu', '--window-size=1400,1100',
         '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', '--user-data-dir=' + profile,
         'about:blank'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, 'DevToolsActivePort')
    deadline = time.monotonic() + hang_sec  # bounds a browser that never starts; no wait for a time
    while time.monotonic() < deadline and process.poll() is None:
        try:
            with open(port_file) as f:
                port = f.readline().strip()
            if port and utils.is_connectable(int(port), '127.0.0.1'):
                browser = Browser(process, '127.0.0.1:' + port)
                options = webdriver.ChromeOptions()
                options.debugger_address = browser.address
                try:
                    return browser, webdriver.Chrome(service=LoopbackService('/usr/bin/chromedriver'), options=options)
                except Exception:
                    browser.stop(hang_sec)
                    raise
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    process.kill()
    raise RuntimeError('chromium did not open its DevTools port')
