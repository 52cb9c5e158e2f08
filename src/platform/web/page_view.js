// The page around the screen: the canvas at a crisp size on any screen and pixel ratio, the screen's
// text and questions for screen readers, the on-screen keys, the notices, and the session's buttons.
(function () {
  'use strict';
  if (!CW) return;  // a helper thread
  const cw = CW;
  function $(id) { return document.getElementById(id); }
  const canvas = $('screen'), stage = $('stage'), view = $('view');

  // The canvas at a whole number of device pixels per pixel of its own, so that every glyph stem
  // and dot covers as many device pixels as every other; text screens and the plot at the same
  // scale (the 400 rows of text centred in the plot's 480). Where even one device pixel a pixel
  // does not fit (a narrow phone), one uniform factor that fills the width, smoothed only below one
  // device pixel a pixel (nearest neighbour would drop whole lines there). The scale is a transform
  // of the canvas at its own size, its corner moved onto the device's pixel grid: a layout width
  // is rounded to 1/64 of a CSS pixel, which at most ratios is no whole number of device pixels.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    stage.style.marginLeft = '0px';
    const availW = view.clientWidth;
    const top = stage.getBoundingClientRect().top + window.scrollY;
    const below = $('keys').offsetHeight + 24;  // the keys and one line of status stay in sight
    const availH = Math.max(window.innerHeight - top - below, window.innerHeight * 0.5);
    const fill = Math.min(availW / 640, availH / 480);
    let devicePerPixel = fill * dpr;
    if (fill >= 1) devicePerPixel = Math.max(1, Math.floor(devicePerPixel + 1e-6));
    const css = devicePerPixel / dpr;
    stage.style.width = Math.ceil(640 * css) + 'px';
    stage.style.height = Math.ceil(480 * css) + 'px';
    stage.style.marginLeft = Math.max(0, Math.floor((availW - Math.ceil(640 * css)) / 2)) + 'px';
    canvas.style.width = '640px';
    canvas.style.height = canvas.height + 'px';
    canvas.classList.toggle('smooth', devicePerPixel < 1);
    const corner = stage.getBoundingClientRect();
    const x = corner.left * dpr, y = (corner.top + (480 - canvas.height) / 2 * css) * dpr;
    canvas.style.transform = 'translate(' + (Math.round(x) - corner.left * dpr) / dpr + 'px, ' +
      (Math.round(y) - corner.top * dpr) / dpr + 'px) scale(' + css + ')';
    cw.scale = { devicePerPixel: devicePerPixel, cssPerPixel: css, dpr: dpr };
  }
  cw.fit = fit;
  window.addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe($('bar'));
  (function watchRatio() {  // a zoom or a move to another screen changes the ratio
    const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const again = function () { fit(); watchRatio(); };
    if (q.addEventListener) q.addEventListener('change', again, { once: true });
  })();

  // The on-screen keys: what the dialogs need, for a page without a keyboard.
  const KEYS = [];
  for (let d = 1; d <= 10; ++d) KEYS.push([String(d % 10), 'Digit' + d % 10, String(d % 10)]);
  KEYS.push(['.', 'Period', '.', 'point'], ['-', 'Minus', '-', 'minus'], ['y', 'KeyY', 'y'], ['n', 'KeyN', 'n'],
    ['⌫', 'Backspace', 'Backspace', 'Backspace'], ['Esc', 'Escape', 'Escape', 'Escape: clears the entry'],
    ['Enter', 'Enter', 'Enter', 'Enter'], ['Any key', 'Space', ' ', 'Any key (a space)']);
  KEYS.forEach(function (k) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = k[0];
    b.setAttribute('aria-label', k[3] || k[0]);
    b.addEventListener('click', function (e) {
      cw.pressKey(k[1], k[2], 0);
      if (e.detail > 0) canvas.focus({ preventScroll: true });  // a pointer's click: the keyboard types on
    });
    $('keys').appendChild(b);
  });

  // The screen's text for screen readers, and what they are told at each question.
  let spokenScreen = '';
  function say(text) { $('spoken').textContent = text; }
  cw.hooks.screen.push(function (rows, hint, wait) {
    $('screen-text').textContent = rows;
    $('hint').textContent = hint ? 'Asked again: ' + hint + '.' : '';
    // The screen without its entry lines: a new question, a new screen.
    const question = rows.split('\n').filter(function (r) { return !/^\?/.test(r); }).join('\n');
    if (wait === 'plot') {
      say('The plot is shown; its values are in the screen\'s text and the results. Press a key to go on.');
    } else if (question !== spokenScreen) {
      say(rows.split('\n').filter(function (r) { return /\S/.test(r) && !/^\?\s*$/.test(r); })
        .map(function (r) { return r.trim(); }).join('. ') + (hint ? '. Asked again: ' + hint : ''));
    } else if (hint) {
      say('Asked again: ' + hint);
    }
    spokenScreen = wait === 'plot' ? '' : question;
  });

  // Links and sessions.
  const base = function () { return location.href.replace(/#.*$/, ''); };
  // Starts a session, with the address that starts it again (the page is not reloaded).
  cw.start = function (session, link) {
    history.replaceState(null, '', link === undefined ? base() : link);
    cw.requestSession(session);
  };
  // This session again, up to the keys given (the panel's form as it was, while nothing went beyond it).
  cw.sessionUpTo = function (keys) {
    if (!cw.beyondForm() && keys === cw.typed) return { kind: 'form', form: cw.session.form, truth: cw.truthFrame, notices: [] };
    if (keys === '') return { kind: 'fresh', truth: cw.truthFrame, notices: [] };
    return { kind: 'keys', keys: keys, truth: cw.truthFrame, notices: [] };
  };
  function startKeys(keys) {
    const s = cw.sessionUpTo(keys);
    cw.start(s, s.kind === 'form' ? base() + '#' + cw.formLink(s.form, cw.truthFrame) : cw.keysLink(keys));
    canvas.focus();
  }
  $('new-session').onclick = $('fresh-start').onclick = function () { startKeys(''); };
  $('run-again').onclick = function () { startKeys(cw.linkKeys()); };
  $('back').onclick = function () { startKeys(cw.backKeys()); };
  window.addEventListener('hashchange', function () {  // while the program loads, its first session reads the link
    if (cw.ready) cw.requestSession(cw.linkSession(location.hash));
  });

  cw.hooks.begin.push(function () {
    $('ended').hidden = true;
    $('link-box').hidden = true;
    $('hint').textContent = '';
  });
  cw.hooks.ended.push(function (how, report, byCtrlC) {
    const words = {
      normal: 'cwtracer has ended.',
      fatal: 'cwtracer stopped with its fatal error report "' + report + '" (the manual tells its numbers).',
      break: byCtrlC ? 'Ctrl+C stopped cwtracer: on this page it is the PC\'s Ctrl+Break. Select text first to copy it.'
        : 'cwtracer was stopped.',
    };
    $('ended-text').textContent = words[how];
    $('ended').hidden = false;
    $('progress').textContent = '';
    say(words[how] + ' Run again, or start a new session.');
  });

  $('copy-link').onclick = function () {
    const link = cw.link();
    const offer = function () {  // where the clipboard cannot be reached: the link to select
      $('link-box').hidden = false;
      $('link-field').value = link;
      $('link-field').focus();
      $('link-field').select();
    };
    $('link-box').hidden = true;
    if (!navigator.clipboard || !navigator.clipboard.writeText) return offer();
    navigator.clipboard.writeText(link).then(function () {
      Array.prototype.forEach.call(document.querySelectorAll('#notice .copied'), function (p) { p.remove(); });
      cw.notice('Copied the link: it starts this session again where it stands.');
      $('notice').lastChild.className = 'copied';
    }, offer);
  };

  // Saved files are named as --plots and --data name them: by the plot's place in the session.
  function numbered(n, ext) { return 'plot-' + String(n).padStart(3, '0') + '.' + ext; }
  $('save-plot').onclick = function () {
    if (!cw.lastPlot) return;
    const c = document.createElement('canvas');
    c.width = cw.lastPlot.width;
    c.height = cw.lastPlot.height;
    c.getContext('2d').putImageData(cw.lastPlot, 0, 0);
    const n = cw.plotNumber;
    c.toBlob(function (blob) { cw.download(numbered(n, 'png'), blob); }, 'image/png');
  };
  // One file a click: a rendezvous's CSV and JSON together in a .zip.
  $('save-data').onclick = function () {
    const n = cw.plotDataNumber;
    if (cw.plotJson !== null) {
      cw.download(numbered(n, 'zip'), CWZip.archive([{ name: numbered(n, 'csv'), text: cw.plotCsv },
        { name: numbered(n, 'json'), text: cw.plotJson }]));
    } else if (cw.plotCsv !== null) {
      cw.download(numbered(n, 'csv'), new Blob([cw.plotCsv], { type: 'text/csv' }));
    }
  };
  $('save-transcript').onclick = function () {
    cw.download('cwtracer-transcript.txt', new Blob([cw.transcript.join('')], { type: 'text/plain' }));
  };

  fit();
})();
