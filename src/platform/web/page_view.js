// The page around the screen: the canvas at a crisp size on any screen and pixel ratio, the panel's
// 3-D in-plane plot beside it, the screen's text and questions for screen readers, the on-screen
// keys, the notices, and the session's buttons.
(function () {
  'use strict';
  if (!CW) return;  // a helper thread
  const cw = CW;
  function $(id) { return document.getElementById(id); }
  const canvas = $('screen'), stage = $('stage'), view = $('view'), screens = $('screens');
  const plane = $('plane'), planeStage = $('plane-stage'), planeCanvas = $('plane-screen');
  const GAP_PX = 24;  // between the two views side by side

  // The canvas at a whole number of device pixels per pixel of its own, so that every glyph stem
  // and dot covers as many device pixels as every other; text screens and the plot at the same
  // scale (the 400 rows of text centred in the plot's 480). Where even one device pixel a pixel
  // does not fit (a narrow phone), one uniform factor that fills the width, smoothed only below one
  // device pixel a pixel (nearest neighbour would drop whole lines there). The scale is a transform
  // of the canvas at its own size, its corner moved onto the device's pixel grid: a layout width
  // is rounded to 1/64 of a CSS pixel, which at most ratios is no whole number of device pixels.
  // The panel's in-plane plot, while it stands beside the top view, at the same scale: the two side
  // by side where both fit across at one CSS pixel a pixel or more, else one under the other.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const pair = !plane.hidden;
    stage.style.marginLeft = plane.style.marginLeft = '0px';
    const availW = view.clientWidth;
    const top = screens.getBoundingClientRect().top + window.scrollY;
    const below = $('keys').offsetHeight + 24;  // the keys and one line of status stay in sight
    const availH = Math.max(window.innerHeight - top - below, window.innerHeight * 0.5);
    const fill = Math.min(availW / 640, availH / 480);
    let devicePerPixel = fill * dpr;
    if (fill >= 1) devicePerPixel = Math.max(1, Math.floor(devicePerPixel + 1e-6));
    let side = false;
    if (pair) {
      const across = Math.floor(Math.min((availW - GAP_PX) / 1280, availH / 480) * dpr + 1e-6);
      side = across >= dpr;
      if (side) devicePerPixel = Math.min(devicePerPixel, across);
    }
    const css = devicePerPixel / dpr;
    const w = Math.ceil(640 * css), h = Math.ceil(480 * css);
    screens.classList.toggle('side', side);
    stage.style.width = planeStage.style.width = plane.style.width = w + 'px';
    stage.style.height = planeStage.style.height = h + 'px';
    const left = Math.max(0, Math.floor((availW - (side ? 2 * w + GAP_PX : w)) / 2)) + 'px';
    stage.style.marginLeft = side ? GAP_PX + 'px' : left;
    plane.style.marginLeft = left;
    place(canvas, stage, css, dpr);
    if (pair) place(planeCanvas, planeStage, css, dpr);
    cw.scale = { devicePerPixel: devicePerPixel, cssPerPixel: css, dpr: dpr, side: side };
  }
  // A canvas at the scale, its corner on the device's pixel grid in its box.
  function place(c, box, css, dpr) {
    c.style.width = '640px';
    c.style.height = c.height + 'px';
    c.classList.toggle('smooth', css * dpr < 1);
    const corner = box.getBoundingClientRect();
    const x = corner.left * dpr, y = (corner.top + (480 - c.height) / 2 * css) * dpr;
    c.style.transform = 'translate(' + (Math.round(x) - corner.left * dpr) / dpr + 'px, ' +
      (Math.round(y) - corner.top * dpr) / dpr + 'px) scale(' + css + ')';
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
    if (wait === 'plot' && cw.isTopView(rows)) {
      say('The top view (x along-track across, z cross-track up) is shown' + (plane.hidden ? '' : ', the in-plane plot beside it') +
        '; its values are in the screen\'s text and the results. Press a key to go on.');
    } else if (wait === 'plot') {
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
  // Its keys are typed out of the plane as they were; a fresh start takes the panel's choice.
  cw.sessionUpTo = function (keys) {
    const threeD = cw.session !== null && cw.session.threeD === true;
    if (!cw.beyondForm() && keys === cw.typed) {
      return { kind: 'form', form: cw.session.form, truth: cw.truthFrame, threeD: threeD, notices: [] };
    }
    if (keys === '') return { kind: 'fresh', truth: cw.truthFrame, threeD: cw.threeD === true, notices: [] };
    return { kind: 'keys', keys: keys, truth: cw.truthFrame, threeD: threeD, notices: [] };
  };
  function startKeys(keys) {
    const s = cw.sessionUpTo(keys);
    cw.start(s, s.kind === 'form' ? base() + '#' + cw.formLink(s.form, cw.truthFrame, s.threeD) : cw.keysLink(keys, s.threeD));
    canvas.focus();
  }
  $('new-session').onclick = $('fresh-start').onclick = function () { startKeys(''); };
  $('run-again').onclick = function () { startKeys(cw.linkKeys()); };
  $('back').onclick = function () { startKeys(cw.backKeys()); };
  window.addEventListener('hashchange', function () {  // while the program loads, its first session reads the link
    if (cw.ready) cw.requestSession(cw.linkSession(location.hash));
  });

  // The panel's in-plane plot beside the top view: shown as the panel's plot out of the plane keeps
  // it aside, kept while that plot is made again, gone once the program moves on.
  function showPlane(shown) {
    if (plane.hidden === !shown) return;
    plane.hidden = !shown;
    fit();
  }
  cw.hooks.plot.push(function (rows, plot) {
    if (plot.aside) {
      planeCanvas.getContext('2d').putImageData(cw.plane.image, 0, 0);
      $('plane-text').textContent = rows;
      $('plane-title').textContent = 'The in-plane plot (' + numbered(cw.plane.number, 'png') + '); its top view is on the program\'s screen';
      $('save-plane').setAttribute('aria-label', 'Save the in-plane plot as ' + numbered(cw.plane.number, 'png'));
      showPlane(true);
    } else if (!plot.topView || cw.plane === null || cw.plane.number !== plot.number - 1) {
      showPlane(false);
    }
  });
  cw.hooks.screen.push(function (rows, hint, wait) { if (wait !== 'plot') showPlane(false); });

  cw.hooks.begin.push(function (s) {
    if (s.kind !== 'form' || !s.threeD) showPlane(false);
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
  function savePng(image, n) {
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    c.getContext('2d').putImageData(image, 0, 0);
    c.toBlob(function (blob) { cw.download(numbered(n, 'png'), blob); }, 'image/png');
  }
  $('save-plot').onclick = function () {
    if (cw.lastPlot) savePng(cw.lastPlot, cw.plotNumber);
  };
  $('save-plane').onclick = function () {
    if (cw.plane) savePng(cw.plane.image, cw.plane.number);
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
