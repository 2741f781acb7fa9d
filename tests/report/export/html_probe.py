#!/usr/bin/env python3
"""Opens HTML files in headless Chromium and says what the browser made of
them, as one JSON document on standard output.

    html_probe.py [--width W] [--height H] [--shot FILE.png --shot-clip X,Y,W,H]
                  [--http] [--actions STEPS.json] FILE...

For each file: the errors the page raised (script exceptions, console
errors, resources that failed to load), the title, the character set the
browser decoded with, the text of the body, the box of every element with
an id, every picture (source and natural size) and every link. Chromium is driven through the
DevTools protocol over a pipe, so nothing but the standard library is needed.

With --http the files are served from their folder by a local HTTP server
(pages that load content with requests need one). With --actions the first
file is driven by a list of steps after it has loaded, each answering a
value in "steps": {"click": id} and {"move": id} use the real mouse at the
element's middle (an id, or "css:" and a selector), {"drag": [id, dx, dy]} presses there, moves and releases,
{"type": [id, text]} fills an input, {"eval": expr} answers the expression's
value and {"wait": expr} waits (10 s at most) until it is true.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PAGE_SCRIPT = r"""
(() => {
  const box = e => { const r = e.getBoundingClientRect();
    return {left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY}; };
  return JSON.stringify({
    title: document.title,
    charset: document.characterSet,
    elements: [...document.querySelectorAll('[id]')].map(e => Object.assign(
      {id: e.id, tag: e.tagName.toLowerCase(), text: e.textContent.replace(/\u00a0/g, ' ').trim(),
       cls: e.className || ''}, box(e))),
    images: [...document.images].map(i => Object.assign(
      {src: i.getAttribute('src'), url: i.src, natural: i.naturalWidth, naturalHeight: i.naturalHeight,
       complete: i.complete}, box(i))),
    links: [...document.querySelectorAll('a')].map(a => Object.assign(
      {href: a.getAttribute('href'), url: a.href, name: a.getAttribute('name'),
       text: a.textContent.replace(/\u00a0/g, ' ').trim()}, box(a))),
    bold: [...document.querySelectorAll('b')].length,
    body: document.body ? document.body.textContent.replace(/\u00a0/g, ' ') : '',
    html: document.documentElement.outerHTML.length,
  });
})()
"""


class Browser:
    def __init__(self, width, height):
        exe = shutil.which('chromium') or shutil.which('chromium-browser')
        if not exe:
            raise SystemExit('chromium not found')
        self.width, self.height = width, height
        # On a crowded machine Chromium now and then dies while it starts: a
        # browser that never answered is started again, what it said kept.
        for attempt in range(3):
            self._launch(exe)
            try:
                self.send('Browser.getVersion')
                return
            except (RuntimeError, TimeoutError) as e:
                said = self._stderr()
                self.close()
                if attempt == 2:
                    raise RuntimeError(f'chromium did not start: {e}\n{said}')

    def _launch(self, exe):
        self.profile = tempfile.mkdtemp(prefix='html-probe-')
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        args = ['--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--disable-gpu',
                '--no-first-run', '--no-default-browser-check', '--disable-extensions',
                '--disable-background-networking', '--hide-scrollbars', '--mute-audio',
                '--font-render-hinting=none', '--force-device-scale-factor=1',
                f'--user-data-dir={self.profile}', f'--window-size={self.width},{self.height}',
                'about:blank']
        self.log = open(os.path.join(self.profile, 'stderr.txt'), 'w+b')
        # The protocol runs over descriptors 3 (to Chromium) and 4 (from it).
        self.proc = subprocess.Popen(
            ['/bin/sh', '-c', f'exec "$0" "$@" 3<&{to_chrome_r} 4>&{from_chrome_w}', exe] + args,
            pass_fds=(to_chrome_r, from_chrome_w), stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []

    def _stderr(self):
        self.log.seek(0)
        return self.log.read()[-4000:].decode(errors='replace')

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_chrome, json.dumps(message).encode() + b'\0')
        wanted = self.next_id
        while True:
            m = self.read(60)
            if m.get('id') == wanted:
                if 'error' in m:
                    raise RuntimeError(f'{method}: {m["error"]}')
                return m.get('result', {})
            self.events.append(m)

    def read(self, timeout):
        deadline = time.time() + timeout
        while b'\0' not in self.buffer:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.from_chrome], [], [], left)[0]:
                raise TimeoutError('no answer from chromium')
            chunk = os.read(self.from_chrome, 1 << 20)
            if not chunk:
                raise RuntimeError('chromium ended')
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(raw)

    def wait_event(self, method, session, timeout=30):
        for i, e in enumerate(self.events):
            if e.get('method') == method and e.get('sessionId') == session:
                return self.events.pop(i)
        deadline = time.time() + timeout
        while time.time() < deadline:
            m = self.read(deadline - time.time())
            if m.get('method') == method and m.get('sessionId') == session:
                return m
            self.events.append(m)
        raise TimeoutError(method)

    def drain(self, seconds):
        deadline = time.time() + seconds
        try:
            while time.time() < deadline:
                self.events.append(self.read(deadline - time.time()))
        except TimeoutError:
            pass

    def evaluate(self, expression, session):
        r = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True, 'awaitPromise': True},
                      session=session)
        if 'exceptionDetails' in r:
            return {'error': r['exceptionDetails'].get('exception', {}).get('description', 'exception')}
        return r.get('result', {}).get('value')

    def mouse(self, session, kind, x, y, buttons=0):
        params = {'type': kind, 'x': x, 'y': y, 'button': 'left' if kind != 'mouseMoved' or buttons else 'none',
                  'buttons': buttons}
        if kind in ('mousePressed', 'mouseReleased'):
            params['clickCount'] = 1
        self.send('Input.dispatchMouseEvent', params, session=session)

    def middle(self, session, element_id):
        # The element's middle in the viewport, the window scrolled to it first.
        # An id, or "css:" and a selector.
        find = ('document.querySelector(%s)' % json.dumps(element_id[4:]) if element_id.startswith('css:')
                else 'document.getElementById(%s)' % json.dumps(element_id))
        expr = ('(() => { const e = ' + find + '; if (!e) return null;'
                ' let r = e.getBoundingClientRect();'
                ' if (r.top < 0 || r.bottom > innerHeight) { scrollTo(0, scrollY + r.top - 20);'
                ' r = e.getBoundingClientRect(); }'
                ' return [r.left + r.width / 2, r.top + r.height / 2]; })()')
        at = self.evaluate(expr, session)
        if not at:
            raise RuntimeError(f'no element {element_id}')
        return at

    def step(self, session, s):
        if 'eval' in s:
            return self.evaluate(s['eval'], session)
        if 'wait' in s:
            deadline = time.time() + 10
            while time.time() < deadline:
                if self.evaluate(s['wait'], session) is True:
                    return True
                time.sleep(0.05)
            return False
        if 'type' in s:
            element_id, text = s['type']
            self.evaluate('(() => { const e = document.getElementById(%s); e.focus(); e.value = ""; })()'
                          % json.dumps(element_id), session)
            self.send('Input.insertText', {'text': text}, session=session)
            return True
        if 'click' in s or 'move' in s:
            x, y = self.middle(session, s.get('click', s.get('move')))
            self.mouse(session, 'mouseMoved', x, y)
            if 'click' in s:
                self.mouse(session, 'mousePressed', x, y, 1)
                self.mouse(session, 'mouseReleased', x, y)
            return True
        if 'drag' in s:
            element_id, dx, dy = s['drag']
            x, y = self.middle(session, element_id)
            self.mouse(session, 'mouseMoved', x, y)
            self.mouse(session, 'mousePressed', x, y, 1)
            for i in range(1, 6):
                self.mouse(session, 'mouseMoved', x + dx * i / 5, y + dy * i / 5, 1)
            self.mouse(session, 'mouseReleased', x + dx, y + dy)
            return True
        raise RuntimeError(f'unknown step {s}')

    def errors(self, session):
        errors = []
        for e in self.events:
            if e.get('sessionId') != session:
                continue
            p = e.get('params', {})
            if e.get('method') == 'Runtime.exceptionThrown':
                d = p.get('exceptionDetails', {})
                errors.append('exception: ' + d.get('exception', {}).get('description', d.get('text', '')))
            elif e.get('method') == 'Runtime.consoleAPICalled' and p.get('type') in ('error', 'assert'):
                errors.append('console: ' + ' '.join(str(a.get('value', a.get('description', '')))
                                                     for a in p.get('args', [])))
            elif e.get('method') == 'Log.entryAdded' and p.get('entry', {}).get('level') == 'error':
                errors.append('log: ' + p['entry'].get('text', '') + ' ' + p['entry'].get('url', ''))
        return errors

    def probe(self, path, shot=None, clip=None, base_url=None, steps=None):
        target = self.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        for method in ('Runtime.enable', 'Log.enable', 'Page.enable'):
            self.send(method, session=session)
        self.send('Emulation.setDeviceMetricsOverride',
                  {'width': self.width, 'height': self.height, 'deviceScaleFactor': 1, 'mobile': False},
                  session=session)
        self.events.clear()
        url = base_url + pathlib.Path(path).name if base_url else pathlib.Path(path).resolve().as_uri()
        self.send('Page.navigate', {'url': url}, session=session)
        self.wait_event('Page.loadEventFired', session)
        self.drain(0.3)
        done = []
        for st in steps or []:
            done.append(self.step(session, st))
            self.drain(0.05)
        if steps:
            self.drain(0.2)
        errors = self.errors(session)
        result = self.send('Runtime.evaluate', {'expression': PAGE_SCRIPT, 'returnByValue': True},
                           session=session)
        page = json.loads(result['result']['value'])
        page['file'] = str(path)
        page['errors'] = errors
        page['steps'] = done
        if shot:
            x, y, w, h = clip or (0, 0, self.width, self.height)
            data = self.send('Page.captureScreenshot',
                             {'format': 'png', 'captureBeyondViewport': True,
                              'clip': {'x': x, 'y': y, 'width': w, 'height': h, 'scale': 1}},
                             session=session)['data']
            pathlib.Path(shot).write_bytes(base64.b64decode(data))
        self.send('Target.closeTarget', {'targetId': target})
        return page

    def close(self):
        try:
            self.send('Browser.close')
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--width', type=int, default=1000)
    ap.add_argument('--height', type=int, default=1200)
    ap.add_argument('--shot', help='screenshot of the first file')
    ap.add_argument('--shot-clip', help='x,y,w,h of the screenshot in page pixels')
    ap.add_argument('--http', action='store_true', help='serve the files over HTTP from their folder')
    ap.add_argument('--actions', help='JSON file of steps run on the first file')
    ap.add_argument('files', nargs='+')
    a = ap.parse_args()
    clip = tuple(int(v) for v in a.shot_clip.split(',')) if a.shot_clip else None
    steps = json.loads(pathlib.Path(a.actions).read_text(encoding='utf-8')) if a.actions else None
    server = None
    base_url = None
    if a.http:
        folder = str(pathlib.Path(a.files[0]).resolve().parent)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                # The browser asks for an icon no page names.
                if self.path == '/favicon.ico':
                    self.send_response(204)
                    self.end_headers()
                    return
                super().do_GET()

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base_url = f'http://127.0.0.1:{server.server_address[1]}/'
    browser = Browser(a.width, a.height)
    try:
        pages = [browser.probe(f, a.shot if i == 0 else None, clip, base_url, steps if i == 0 else None)
                 for i, f in enumerate(a.files)]
    finally:
        browser.close()
        if server:
            server.shutdown()
    json.dump(pages, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
