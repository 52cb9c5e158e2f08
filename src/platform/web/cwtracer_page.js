// The page's side of cwtracer (prepended to cwtracer.js): the canvas, the key events, the buttons,
// and the few calls the program makes to them (CW.*).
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
    scriptBytes: null,
    transcript: [],
    typed: '',
    lastPlot: null,
    plotCsv: null,
    plotJson: null,
  };
  let keyWaiter = null;
  let leftAltDown = false;
  let canvas = null, ctx = null, frame = null;
  let cursor = null, blinkTimer = null, cursorLit = false;
  // The cursor's size and blink, as the program gives them (setCursorShape).
  let cursorWidthPx = 0, cursorLines = 0, blinkHalfMs = 0;

  function $(id) { return document.getElementById(id); }

  // The largest whole multiple of the screen that fits the stage, at least 1.
  function fit() {
    if (!canvas) return;
    const stage = $('stage');
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height)));
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }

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

  cw.present = function (rgba, heightPx, cursorOn, x, y, rgb, isPlot) {
    if (canvas.height !== heightPx) {
      canvas.height = heightPx;
      fit();
    }
    frame = new ImageData(new Uint8ClampedArray(rgba), WIDTH, heightPx);
    ctx.putImageData(frame, 0, 0);
    if (isPlot) {
      cw.lastPlot = frame;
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
    if (state === 'key' && cw.firstKeyWaitMs === undefined) cw.firstKeyWaitMs = performance.now();
    if (state === 'ended') {
      cw.endedMs = performance.now();
      canvas.dataset.exit = String(exitStatus);
      stopBlink();
      if (cursor && cursorLit) drawCursor(false);
      cursor = null;
      if (!$('notice').textContent) cw.notice('cwtracer has ended: reload the page to run it again.');
    }
  };

  cw.addTranscript = function (text) { cw.transcript.push(text); };
  cw.keyTyped = function (notation) { cw.typed += notation; };
  cw.showProgress = function (text) { $('progress').textContent = text; };
  cw.notice = function (text) { $('notice').textContent = text; };
  cw.fail = function (text) {
    cw.notice('cwtracer cannot run: ' + text);
    cw.setState('ended', 1);
  };
  cw.setPlotData = function (csv, json) {
    cw.plotCsv = csv;
    cw.plotJson = json;
    const none = csv === null && json === null;
    $('save-data').disabled = none;
    $('save-data').title = none ? 'The data of a path of more than a million dots is not kept on the page (cwtracer --data writes it)' : '';
  };

  // Copies bytes into the program's memory: a pointer it frees, its length at lengthPtr.
  cw.takeBytes = function (bytes, lengthPtr) {
    if (!bytes) return 0;
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[lengthPtr >> 2] = bytes.length;
    return p;
  };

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

  function onKeyDown(e) {
    if (e.metaKey) return;  // the desktop's own shortcuts
    if (e.target && e.target.tagName === 'BUTTON' && (e.code === 'Enter' || e.code === 'Space')) return;
    e.preventDefault();
    if (e.code === 'AltLeft') leftAltDown = true;
    cw.lastKeyMs = e.timeStamp;
    const chars = Array.from(e.key || '');
    const letter = chars.length === 1 && /^[a-z]$/i.test(e.key) ? e.key.toLowerCase().charCodeAt(0) - 97 : -1;
    const text = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    // AltGr (which some systems report as Ctrl with Alt) types what the layout gives.
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const mods = (e.shiftKey ? MOD_SHIFT : 0) | (e.ctrlKey && !altGraph ? MOD_CTRL : 0) |
      (e.altKey && leftAltDown && !altGraph ? MOD_LEFT_ALT : 0) | (e.altKey || altGraph ? MOD_ANY_ALT : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? MOD_NUM_LOCK : 0);
    // A key event without a physical key (a synthetic one, some virtual keyboards) is known by its name.
    cw.rawKeys.push({ usage: USAGE[e.code] || USAGE[e.key] || 0, letter: letter, mods: mods, text: text });
    if (keyWaiter) { const w = keyWaiter; keyWaiter = null; w(); }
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

  // The link that types the keys typed so far, with the frame of the real motion if it is shown.
  cw.link = function () {
    const truth = cw.truthFrame ? 'truth=' + encodeURIComponent(cw.truthFrame) + '&' : '';
    return location.href.replace(/#.*$/, '') + '#' + truth + 'keys=' + encodeURIComponent(cw.typed);
  };

  function wireButtons() {
    const back = function () { canvas.focus(); };
    $('copy-link').onclick = function () {
      const link = cw.link();
      $('notice').textContent = link;
      if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
      back();
    };
    $('save-plot').onclick = function () {
      if (!cw.lastPlot) return;
      const c = document.createElement('canvas');
      c.width = cw.lastPlot.width;
      c.height = cw.lastPlot.height;
      c.getContext('2d').putImageData(cw.lastPlot, 0, 0);
      c.toBlob(function (blob) { download('cwtracer-plot.png', blob); }, 'image/png');
      back();
    };
    $('save-data').onclick = function () {
      if (cw.plotCsv !== null) download('cwtracer-plot.csv', new Blob([cw.plotCsv], { type: 'text/csv' }));
      if (cw.plotJson !== null) download('cwtracer-plot.json', new Blob([cw.plotJson], { type: 'application/json' }));
      back();
    };
    $('save-transcript').onclick = function () {
      download('cwtracer-transcript.txt', new Blob([cw.transcript.join('')], { type: 'text/plain' }));
      back();
    };
  }

  // #truth (the cartesian reading) or #truth=FRAME: the frame of the real motion asked for, else null.
  function linkTruth() {
    const m = /^#(?:.*&)?truth(?:=([^&]*))?(?:&|$)/.exec(location.hash);
    if (!m) return null;
    try {
      return m[1] === undefined ? 'cartesian' : decodeURIComponent(m[1]);
    } catch (err) {
      return m[1];
    }
  }

  // The key script of a #keys= link, as UTF-8 bytes; null without one.
  function linkScript() {
    const m = /^#(?:.*&)?keys=([^&]*)/.exec(location.hash);
    if (!m) return null;
    try {
      return new TextEncoder().encode(decodeURIComponent(m[1]));
    } catch (err) {
      cw.notice('The link\'s keys were not typed: they are not URL-encoded UTF-8.');
      return null;
    }
  }

  // Keys typed while the program still loads are kept for it too.
  window.addEventListener('blur', function () { leftAltDown = false; });
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('keyup', function (e) { if (e.code === 'AltLeft') leftAltDown = false; });

  cw.start = function () {
    canvas = $('screen');
    ctx = canvas.getContext('2d');
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    fit();
    window.addEventListener('resize', fit);
    wireButtons();
    canvas.focus();
    cw.scriptBytes = linkScript();
    cw.truthFrame = linkTruth();
    cw.truthBytes = cw.truthFrame === null ? null : new TextEncoder().encode(cw.truthFrame);
    const choice = $('truth');
    choice.value = cw.truthFrame || '';
    // Another choice runs the keys typed so far again with it: the same selection, now beside the
    // real motion (or without it).
    choice.onchange = function () {
      cw.truthFrame = choice.value || null;
      location.hash = cw.link().replace(/^[^#]*#/, '');
      location.reload();
    };
  };
  return cw;
})();

if (CW) Module['preRun'] = [function () {
  CW.start();
  addRunDependency('font');
  fetch('default8x16.psf').then(function (r) {
    if (!r.ok) throw new Error('default8x16.psf: ' + r.status);
    return r.arrayBuffer();
  }).then(function (buf) {
    CW.fontBytes = new Uint8Array(buf);
    removeRunDependency('font');
  }).catch(function (err) {
    CW.fontBytes = null;
    removeRunDependency('font');
  });
}];
