// The page's side of cwtracer (prepended to cwtracer.js): the canvas, the keys it takes while it has
// focus, the sessions the page starts, and the few calls the program makes to them (CW.*).
// The program's helper threads load this file too: they have no page.
var CW = typeof document === 'undefined' ? null : (function () {
  'use strict';
  // The physical keys by the browser's KeyboardEvent.code, as USB HID usages (the program's key
  // table names them so).
  const USAGE = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, IntlHash: 50, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54,
    Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73,
    Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80,
    ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
    NumpadAdd: 87, NumpadEnter: 88, NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228, ShiftRight: 229,
    AltRight: 230, MetaRight: 231, AltGraph: 230,
  };
  for (let i = 0; i < 26; ++i) USAGE['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) USAGE['Digit' + i] = 29 + i;
  USAGE.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) USAGE['F' + i] = 57 + i;
  for (let i = 1; i <= 9; ++i) USAGE['Numpad' + i] = 88 + i;
  USAGE.Numpad0 = 98;
  const MOD_SHIFT = 1, MOD_CTRL = 2, MOD_LEFT_ALT = 4, MOD_ANY_ALT = 8, MOD_NUM_LOCK = 16;
  const WIDTH = 640;

  const cw = {
    rawKeys: [],
    fontBytes: null,
    transcript: [],
    typed: '',       // the notation of the keys the session has taken
    marks: [],       // where in typed each wait's answer begins: { at, wait }
    lastPlot: null,
    plotNumber: 0,   // the last plot's place in the session, as --plots numbers it
    plane: null,     // the panel's in-plane plot kept aside beside the top view: { image, number, rows }
    plotCsv: null,
    plotJson: null,
    plotDataNumber: 0,
    waiting: '',     // what the program waits for: 'entry', 'pause', 'key', 'plot' or ''
    ready: false,    // the program runs (the panel's checks can be asked)
    session: null,   // the session running: { kind: 'fresh' | 'keys' | 'form', keys, form, truth, threeD, notices }
    hooks: { screen: [], plot: [], ended: [], begin: [], ready: [] },
  };
  let keyWaiter = null, sessionWaiter = null, pending = null, running = false, firstSession = true;
  let leftAltDown = false;
  let canvas = null, ctx = null, frame = null;
  let cursor = null, blinkTimer = null, cursorLit = false;
  // The cursor's size and blink, as the program gives them (setCursorShape).
  let cursorWidthPx = 0, cursorLines = 0, blinkHalfMs = 0;

  function $(id) { return document.getElementById(id); }
  function run(hooks) { const args = Array.prototype.slice.call(arguments, 1); hooks.forEach(function (h) { h.apply(null, args); }); }

  function drawCursor(lit) {
    cursorLit = lit;
    if (!cursor) return;
    if (lit) {
      ctx.fillStyle = cursor.colour;
      ctx.fillRect(cursor.x, cursor.y, cursorWidthPx, cursorLines);
    } else {
      ctx.putImageData(frame, 0, 0, cursor.x, cursor.y, cursorWidthPx, cursorLines);
    }
  }

  function stopBlink() {
    if (blinkTimer !== null) clearInterval(blinkTimer);
    blinkTimer = null;
  }

  // The pictures the canvas is given, each kept and written over: the text screen's, the graphics
  // screen's, and the last plot's (which Save plot takes while the session goes on).
  const pictures = {};
  function picture(name, heightPx) {
    if (!pictures[name]) pictures[name] = new ImageData(WIDTH, heightPx);
    return pictures[name];
  }

  // The panel's plot out of the plane shows both views: its in-plane plot (the first of the form's
  // session) is kept aside, to stand beside the program's screen, which goes on to the top view.
  let planePending = false;
  function asidePlot(plotNumber) {
    const s = cw.session;
    return plotNumber === 1 && s !== null && s.kind === 'form' && s.threeD === true;
  }

  cw.present = function (rgba, heightPx, cursorOn, x, y, rgb, plotNumber) {
    if (plotNumber > 0 && asidePlot(plotNumber)) {
      const p = picture('plane', heightPx);
      p.data.set(rgba);
      cw.plane = { image: p, number: plotNumber, rows: '' };
      planePending = true;
      return;
    }
    if (canvas.height !== heightPx) {
      canvas.height = heightPx;
      if (cw.fit) cw.fit();
    }
    frame = picture(plotNumber > 0 ? 'plot' : 'screen' + heightPx, heightPx);
    frame.data.set(rgba);
    ctx.putImageData(frame, 0, 0);
    if (plotNumber > 0) {
      cw.lastPlot = frame;
      cw.plotNumber = plotNumber;
      $('save-plot').disabled = false;
    }
    stopBlink();
    cursor = cursorOn ? { x: x, y: y, colour: '#' + rgb.toString(16).padStart(6, '0') } : null;
    if (cursor) {
      drawCursor(true);
      blinkTimer = setInterval(function () { drawCursor(!cursorLit); }, blinkHalfMs);
    }
  };

  cw.setCursorShape = function (widthPx, lines, halfMs) {
    cursorWidthPx = widthPx;
    cursorLines = lines;
    blinkHalfMs = halfMs;
  };

  cw.setState = function (state, exitStatus) {
    canvas.dataset.state = state;
    if (state === 'key' && cw.firstKeyWaitMs === undefined) {
      cw.firstKeyWaitMs = performance.now();
      $('loading').hidden = true;
    }
    if (state === 'key' && cw.session && cw.session.replayEndMs === undefined) cw.session.replayEndMs = performance.now();
    if (state === 'ended') {
      cw.endedMs = performance.now();
      canvas.dataset.exit = String(exitStatus);
      stopBlink();
      if (cursor && cursorLit) drawCursor(false);
      cursor = null;
      cw.waiting = '';
      $('loading').hidden = true;
    }
  };

  // Whether a plot's rows are those of the cross-track view (--3d's second plot of a selection).
  cw.isTopView = function (rows) { return /: Top View\s*$/.test(rows.split('\n', 1)[0]); };

  // The screen's rows at a wait, its hint (why an entry is asked again) and the wait; a plot's with
  // its number, whether it is the top view, and whether it was kept aside (the panel's in-plane plot).
  cw.screenText = function (text, hint, wait) {
    const rows = text.replace(/\n+$/, '');
    if (wait === 'plot' && planePending) {  // the program goes on at once: the screen stays as it is
      planePending = false;
      cw.plane.rows = rows;
      run(cw.hooks.plot, rows, { number: cw.plane.number, topView: false, aside: true });
      return;
    }
    cw.waiting = wait;
    cw.screenRows = rows;
    run(cw.hooks.screen, cw.screenRows, hint, wait);
    if (wait === 'plot') run(cw.hooks.plot, cw.screenRows, { number: cw.plotNumber, topView: cw.isTopView(rows), aside: false });
  };

  // The program has ended: how ('normal', 'break', 'fatal') and the fatal error's report.
  cw.ended = function (how, report) {
    running = false;
    cw.endedHow = how;
    if (pending) return;  // another session follows at once
    run(cw.hooks.ended, how, report, cw.breakByCtrlC === true);
  };

  cw.addTranscript = function (text) {
    cw.transcript.push(text);
    // The rendezvous table, for the results beside the plot.
    if (text.indexOf(' = ') >= 0 && text.indexOf(' wait pause\n') >= 0) cw.lastReport = text;
  };
  cw.keysTaken = function (notation) { cw.typed += notation; };
  cw.answerStarts = function (wait) { cw.marks.push({ at: cw.typed.length, wait: wait }); };
  cw.showProgress = function (text) { $('progress').textContent = text; };
  cw.notice = function (text) {
    const p = document.createElement('p');
    p.textContent = text;
    $('notice').appendChild(p);
  };
  cw.clearNotices = function () { $('notice').textContent = ''; };
  cw.fail = function (text) {
    cw.notice('cwtracer cannot run: ' + text);
    cw.setState('ended', 1);
  };
  cw.setPlotData = function (csv, json, plotNumber) {
    cw.plotCsv = csv;
    cw.plotJson = json;
    cw.plotDataNumber = plotNumber;
    const none = csv === null && json === null;
    $('save-data').disabled = none;
    $('save-data').title = none ? 'The data of a path of more than a million dots is not kept on the page (cwtracer --data writes it)' : '';
  };

  // Copies bytes (or a text, as UTF-8) into the program's memory: a pointer it frees, its length at lengthPtr.
  cw.takeBytes = function (bytes, lengthPtr) {
    if (bytes === null || bytes === undefined) return 0;
    if (typeof bytes === 'string') bytes = new TextEncoder().encode(bytes);
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[lengthPtr >> 2] = bytes.length;
    return p;
  };

  // A text handed to one of the program's own functions (its exports), and the text it gives back.
  cw.callText = function (fn) {
    const args = Array.prototype.slice.call(arguments, 1);
    const freed = [];
    const passed = args.map(function (a) {
      if (typeof a !== 'string') return a;
      const bytes = new TextEncoder().encode(a);
      const p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      HEAPU8[p + bytes.length] = 0;
      freed.push(p);
      return p;
    });
    try {
      return UTF8ToString(fn.apply(null, passed));
    } finally {
      freed.forEach(function (p) { _free(p); });
    }
  };

  function wakeKeys() { if (keyWaiter) { const w = keyWaiter; keyWaiter = null; w(); } }

  cw.waitRawKey = function () {
    if (cw.rawKeys.length > 0) return Promise.resolve();
    return new Promise(function (resolve) { keyWaiter = resolve; });
  };

  // A task of its own lets the page take its events and paint before the work goes on.
  const channel = new MessageChannel();
  const yieldWaiters = [];
  channel.port1.onmessage = function () { const r = yieldWaiters.shift(); if (r) r(); };
  cw.yieldToPage = function () {
    return new Promise(function (resolve) { yieldWaiters.push(resolve); channel.port2.postMessage(0); });
  };

  // Sessions. The page starts one at a time; a running one ends at once, without a word.
  cw.requestSession = function (session) {
    pending = session;
    cw.rawKeys = [];  // keys typed for the old one
    if (running) cw.rawKeys.push({ restart: true });
    wakeKeys();
    if (sessionWaiter) { const w = sessionWaiter; sessionWaiter = null; w(); }
  };

  cw.waitSession = async function () {
    if (firstSession) {
      await null;  // the program is asleep: its functions can be called
      cw.ready = true;
      run(cw.hooks.ready);
      if (!pending && cw.linkSession) pending = cw.linkSession(location.hash);
      if (!pending) pending = { kind: 'fresh', truth: null, notices: [] };
    }
    while (!pending) await new Promise(function (resolve) { sessionWaiter = resolve; });
    const s = pending;
    pending = null;
    s.options = cw.runOptions ? cw.runOptions() : {};  // the panel's safety checks and target, as they stand
    cw.rawKeys = cw.rawKeys.filter(function (k) { return !k.restart; });
    cw.session = s;
    cw.transcript = [];
    cw.typed = '';
    cw.marks = [];
    cw.lastPlot = null;
    cw.plotNumber = 0;
    planePending = false;
    cw.lastReport = null;
    cw.breakByCtrlC = false;
    cw.endedHow = null;
    cw.setPlotData(null, null, 0);
    $('save-data').title = '';
    $('save-plot').disabled = true;
    $('progress').textContent = '';
    if (!firstSession) cw.clearNotices();
    firstSession = false;
    (s.notices || []).forEach(cw.notice);
    s.startMs = performance.now();
    running = true;
    run(cw.hooks.begin, s);
  };

  // A part of the session for the program: 'kind', 'keys', 'truth', '3d' or one of the form's fields.
  cw.sessionPart = function (name) {
    const s = cw.session;
    if (!s) return null;
    if (name === 'kind') return s.kind;
    if (name === 'keys') return s.keys === undefined ? null : s.keys;
    if (name === 'truth') return s.truth || null;
    if (name === '3d') return s.threeD ? '1' : null;
    if (s.options && Object.prototype.hasOwnProperty.call(s.options, name)) return s.options[name];
    return s.form && s.form[name] !== undefined ? String(s.form[name]) : null;
  };

  // The keys of the session's link: all taken so far; once it has ended by its last answer, all
  // before that answer, and after a fatal error all before the last number typed (the link then
  // stops at that question and goes on from there).
  cw.linkKeys = function () {
    if (canvas.dataset.state !== 'ended' || cw.endedHow === 'break') return cw.typed;
    for (let i = cw.marks.length - 1; i >= 0; --i)
      if (cw.endedHow === 'normal' || cw.marks[i].wait === 'entry') return cw.typed.slice(0, cw.marks[i].at);
    return cw.typed;
  };

  // The keys before the answer to the question before this one: the session started again with
  // them goes back one question.
  cw.backKeys = function () {
    const here = canvas.dataset.state === 'ended' ? cw.linkKeys().length : cw.typed.length;
    const asked = cw.marks.filter(function (m) { return m.at <= here; });  // the last is the question now
    return asked.length < 2 ? '' : cw.typed.slice(0, asked[asked.length - 2].at);
  };

  // Whether keys went to the session beyond its panel's form (it is then a session of keys).
  cw.beyondForm = function () {
    const s = cw.session;
    return !s || s.kind !== 'form' || (s.formKeysLength !== undefined && cw.typed.length > s.formKeysLength);
  };

  // The address that types the keys, out of the plane if threeD, with the real motion's frame if it is shown.
  cw.keysLink = function (keys, threeD) {
    const parts = [];
    if (threeD) parts.push('3d');
    if (cw.truthFrame) parts.push('truth=' + encodeURIComponent(cw.truthFrame));
    if (cw.optionLinkParts) {
      cw.optionLinkParts().forEach(function (p) {
        const eq = p.indexOf('=');
        parts.push(eq < 0 ? p : p.slice(0, eq + 1) + encodeURIComponent(p.slice(eq + 1)));
      });
    }
    if (keys !== '') parts.push('keys=' + encodeURIComponent(keys));
    return location.href.replace(/#.*$/, '') + (parts.length ? '#' + parts.join('&') : '');
  };

  // The link that starts this session again where it stands.
  cw.link = function () {
    const threeD = cw.session !== null && cw.session.threeD === true;
    if (!cw.beyondForm() && cw.formLink) {
      return location.href.replace(/#.*$/, '') + '#' + cw.formLink(cw.session.form, cw.truthFrame, threeD);
    }
    return cw.keysLink(cw.linkKeys(), threeD);
  };

  // A key press for the program, as the keyboard gives it.
  cw.pressKey = function (code, key, mods) {
    const chars = Array.from(key || '');
    const letter = chars.length === 1 && /^[a-z]$/i.test(key) ? key.toLowerCase().charCodeAt(0) - 97 : -1;
    const text = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    // A key event without a physical key (a synthetic one, some virtual keyboards) is known by its name.
    cw.rawKeys.push({ usage: USAGE[code] || USAGE[key] || 0, letter: letter, mods: mods, text: text });
    wakeKeys();
  };

  // Typed text (a paste): each character a key, a line end an Enter.
  cw.typeText = function (text) {
    text.replace(/\r\n?/g, '\n').split('').forEach(function (c) {
      if (c === '\n') cw.pressKey('Enter', 'Enter', 0);
      else cw.pressKey('', c, 0);
    });
  };

  function selectionText() {
    const s = window.getSelection && window.getSelection();
    return s ? s.toString() : '';
  }

  // The keys the browser keeps: focus moves, find, zoom, address bar, reload, new and closed tabs and
  // windows, paste, select all, undo; and Ctrl+C over a selection, which copies it.
  function forTheBrowser(e) {
    if (e.metaKey || e.key === 'Tab' || e.key === 'F5' || e.code === 'F5') return true;
    if (e.ctrlKey && !e.altKey) {
      const k = (e.key || '').toLowerCase();
      if ('f+=-0lrtwvaz'.indexOf(k) >= 0 && k.length === 1) return true;
      if (['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0'].indexOf(e.code) >= 0) return true;
      if (k === 'c' && selectionText() !== '') return true;
    }
    return false;
  }

  function onKeyDown(e) {
    if (forTheBrowser(e)) return;
    e.preventDefault();
    if (e.code === 'AltLeft') leftAltDown = true;
    cw.lastKeyMs = e.timeStamp;
    if (e.ctrlKey && (e.key === 'c' || e.key === 'C' || e.code === 'KeyC') && !e.altKey) {
      cw.breakByCtrlC = true;
      $('progress').textContent = 'Ctrl+C is Ctrl+Break here: the program stops. (Select text first to copy it.)';
    }
    // AltGr (which some systems report as Ctrl with Alt) types what the layout gives.
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    // A numpad digit is the digit whenever the browser says so, whatever it reports of NumLock.
    let numLock = e.getModifierState && e.getModifierState('NumLock');
    if (/^Numpad(\d|Decimal)$/.test(e.code)) numLock = Array.from(e.key || '').length === 1;
    const mods = (e.shiftKey ? MOD_SHIFT : 0) | (e.ctrlKey && !altGraph ? MOD_CTRL : 0) |
      (e.altKey && leftAltDown && !altGraph ? MOD_LEFT_ALT : 0) | (e.altKey || altGraph ? MOD_ANY_ALT : 0) |
      (numLock ? MOD_NUM_LOCK : 0);
    cw.pressKey(e.code, e.key, mods);
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }
  cw.download = download;

  // The page's own parts are wired at once, so that keys typed while the program loads are kept for it.
  canvas = $('screen');
  ctx = canvas.getContext('2d');
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('keyup', function (e) { if (e.code === 'AltLeft') leftAltDown = false; });
  canvas.addEventListener('blur', function () { leftAltDown = false; });
  document.addEventListener('paste', function (e) {
    if (document.activeElement !== canvas) return;
    e.preventDefault();
    cw.typeText((e.clipboardData || window.clipboardData).getData('text') || '');
  });
  // A tap on the screen where it says "Press any key" is that key.
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerType === 'touch' && (cw.waiting === 'pause' || cw.waiting === 'plot')) cw.pressKey('Space', ' ', 0);
  });
  canvas.focus({ preventScroll: true });
  return cw;
})();

if (CW) {
  Module['onAbort'] = function (what) {
    CW.fail('its program did not load (' + String(what).replace(/^Aborted\(|\)$/g, '') + '). Serve the whole folder, ' +
      'for instance with python3 -m http.server in it.');
  };
  Module['preRun'] = [function () {
    addRunDependency('font');
    fetch('default8x16.psf').then(function (r) {
      if (!r.ok) throw new Error('default8x16.psf: HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (buf) {
      CW.fontBytes = new Uint8Array(buf);
      removeRunDependency('font');
    }).catch(function (err) {
      CW.fontBytes = null;
      CW.fail('its font file did not load (' + err.message + '). Serve the whole folder, for instance with ' +
        'python3 -m http.server in it.');
    });
  }];
}
