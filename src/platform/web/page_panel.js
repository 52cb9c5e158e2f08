// The parameter panel: its fields checked by the dialogs' own rules (asked of the program), a plot at
// every change, the links of parameters and of keys read part by part, and the results as text.
(function () {
  'use strict';
  if (!CW) return;  // a helper thread
  const cw = CW;
  function $(id) { return document.getElementById(id); }

  // The fields by their names in links, in the panel's order, with the program's number for each
  // (cw::FormField).
  const FIELDS = [
    { name: 'alt', id: 'f-alt', field: 0 }, { name: 'x0', id: 'f-x0', field: 1 }, { name: 'y0', id: 'f-y0', field: 2 },
    { name: 'vx0', id: 'f-vx0', field: 3 }, { name: 'vy0', id: 'f-vy0', field: 4 }, { name: 'z0', id: 'f-z0', field: 7 },
    { name: 'vz0', id: 'f-vz0', field: 8 }, { name: 't', id: 'f-t', field: 5 }, { name: 'step', id: 'f-step', field: 6 },
  ];
  // The run options by their names in links, as the program takes them (--safety, --aim, ...).
  const OPTIONS = [
    { name: 'safety', id: 'o-keepout' }, { name: 'aim', id: 'o-aim' }, { name: 'drift-hours', id: 'o-drift' },
    { name: 'ecc', id: 'o-ecc' }, { name: 'nu0', id: 'o-nu0' }, { name: 'model', id: 'o-model' },
  ];
  const NAMES = ['keys', 'truth', '3d', 'mode'].concat(FIELDS.map(function (f) { return f.name; }),
    OPTIONS.map(function (o) { return o.name; }));

  function mode() { return Number($('f-mode').value); }
  function byPeriod() { return mode() !== 3 && $('f-time').value === 'period'; }
  // Out of the plane: the panel's switch.
  function threeD() { return $('f-3d').getAttribute('aria-checked') === 'true'; }
  function setThreeD(on) { $('f-3d').setAttribute('aria-checked', on ? 'true' : 'false'); }

  // The fields the dialogs ask in the mode chosen, in the plane or out of it (the others are hidden).
  function asked(name) {
    if (name === 'vx0' || name === 'vy0') return mode() === 1;
    if (name === 'z0') return threeD();
    if (name === 'vz0') return threeD() && mode() !== 3;
    if (name === 't') return !byPeriod();
    return true;
  }

  function showMode() {
    $('r-vx0').hidden = $('r-vy0').hidden = mode() !== 1;
    $('r-z0').hidden = !asked('z0');
    $('r-vz0').hidden = !asked('vz0');
    $('r-time').hidden = mode() === 3;
    $('r-t').hidden = byPeriod();
    $('l-t').textContent = mode() === 3 ? 'Rendezvous time (minutes)' : 'Simulation time (minutes)';
  }

  function values() {
    const v = { mode: String(mode()), time: byPeriod() ? 'period' : 'minutes' };
    FIELDS.forEach(function (f) { v[f.name] = $(f.id).value; });
    return v;
  }

  // Why the program's dialog would ask for the field again, in its own words ('' where it would not).
  function problem(modeNumber, field, text) {
    return cw.callText(Module['_cw_form_problem'], modeNumber, field, text);
  }

  // Marks each field asked that breaks its rule, with the reason beside it: whether all keep theirs.
  function check() {
    let holds = true;
    FIELDS.forEach(function (f) {
      const why = asked(f.name) ? problem(mode(), f.field, $(f.id).value) : '';
      $(f.id).setAttribute('aria-invalid', why ? 'true' : 'false');
      $('w-' + f.name).textContent = why ? 'The dialog would ask again: ' + why + '.' : '';
      if (why) holds = false;
    });
    return holds;
  }

  // The parameter link of a form: mode, alt, x0, y0 (vx0, vy0 in mode 1), out of the plane 3d and
  // z0 (vz0 in modes 1 and 2), t (minutes, or period in modes 1 and 2), step, and the real motion's
  // frame if it is shown.
  cw.formLink = function (form, truth, outOfPlane) {
    const parts = ['mode=' + form.mode, 'alt=' + form.alt, 'x0=' + form.x0, 'y0=' + form.y0];
    const m = Number(form.mode);
    if (m === 1) parts.push('vx0=' + form.vx0, 'vy0=' + form.vy0);
    if (outOfPlane) parts.push('3d', 'z0=' + form.z0);
    if (outOfPlane && m !== 3) parts.push('vz0=' + form.vz0);
    parts.push('t=' + (m !== 3 && form.time === 'period' ? 'period' : form.t), 'step=' + form.step);
    if (truth) parts.push('truth=' + truth);
    parts.push.apply(parts, cw.optionLinkParts());
    return parts.map(function (p) {
      const eq = p.indexOf('=');
      return eq < 0 ? p : p.slice(0, eq + 1) + encodeURIComponent(p.slice(eq + 1));
    }).join('&');
  };

  // A plot of the panel's values now, as its own session, unless a field breaks its rule.
  let waitingForProgram = false;
  function plot() {
    showMode();
    if (!cw.ready) {
      waitingForProgram = true;
      return;
    }
    if (!check()) return;
    const form = values();
    cw.formChangedMs = performance.now();
    cw.start({ kind: 'form', form: form, truth: cw.truthFrame, threeD: threeD(), notices: [] },
      location.href.replace(/#.*$/, '') + '#' + cw.formLink(form, cw.truthFrame, threeD()));
  }
  cw.hooks.ready.push(function () {
    if (waitingForProgram) setTimeout(plot, 0);
  });

  FIELDS.forEach(function (f) { $(f.id).addEventListener('input', plot); });
  $('f-mode').addEventListener('change', plot);
  $('f-time').addEventListener('change', plot);
  // Out of the plane, or back in it: the panel's values plotted so (a session of keys cannot be
  // typed again with the other axes: the dialogs ask otherwise); a fresh start takes it too.
  $('f-3d').addEventListener('click', function () {
    setThreeD(!threeD());
    cw.threeD = threeD();
    plot();
  });
  cw.threeD = threeD();
  $('form').addEventListener('submit', function (e) {
    e.preventDefault();
    plot();
  });
  Array.prototype.forEach.call(document.querySelectorAll('#form .sign'), function (b) {
    b.addEventListener('click', function () {
      const input = $(b.dataset.for);
      input.value = /^\s*-/.test(input.value) ? input.value.replace(/^(\s*)-/, '$1') : '-' + input.value.replace(/^\s+/, '');
      plot();
    });
  });

  // The real motion beside the plot: this session again with it (or without it), where it stands.
  $('truth').addEventListener('change', function () {
    cw.truthFrame = $('truth').value || null;
    const s = cw.sessionUpTo(cw.linkKeys());
    s.truth = cw.truthFrame;
    cw.start(s, cw.link());
  });
  cw.truthFrame = null;

  // The run options (safety checks, the target's orbit, the motion model): the controls' values as
  // the program takes them, each checked by the program's own rule and reason.
  function optionProblem(name, text) {
    return cw.callText(Module['_cw_option_problem'], name, text, cw.threeD === true ? 1 : 0);
  }

  // The options given, by name: safety's value is the keep-out radius ('' for the default sphere)
  // where the checks are on; the others where their control is not empty.
  cw.runOptions = function () {
    const given = {};
    OPTIONS.forEach(function (o) {
      if (o.name === 'safety' ? $('o-safety').checked : $(o.id).value !== '') given[o.name] = $(o.id).value;
    });
    return given;
  };

  // The options' parts of a link (safety alone for the default sphere).
  cw.optionLinkParts = function () {
    const given = cw.runOptions();
    return OPTIONS.filter(function (o) { return o.name in given; }).map(function (o) {
      return given[o.name] === '' ? o.name : o.name + '=' + given[o.name];
    });
  };

  // Marks each option given that breaks its rule, with the reason beside it: whether all keep theirs.
  function checkOptions() {
    const given = cw.runOptions();
    let holds = true;
    OPTIONS.forEach(function (o) {
      const why = o.name in given ? optionProblem(o.name, given[o.name]) : '';
      $(o.id).setAttribute('aria-invalid', why ? 'true' : 'false');
      $('w-' + o.id).textContent = why ? 'Not taken: ' + why + '.' : '';
      if (why) holds = false;
    });
    return holds;
  }

  // The controls at a link's options (the others cleared); a part without a value is told and left
  // out, but safety alone is the default sphere. A bad value is shown, and told as the session starts.
  function optionsFromLink(given, notices) {
    OPTIONS.forEach(function (o) {
      let value = o.name in given ? given[o.name] : '';
      if (o.name === 'safety') $('o-safety').checked = o.name in given;
      if (value === null && o.name !== 'safety') notices.push('The link\'s ' + o.name + ' has no value: it is left out.');
      if (value === null) value = '';
      if (o.name === 'model' && value !== '' && value !== 'cw' && value !== 'ya') {
        $('o-model').value = '';
        notices.push('The link\'s model=' + shorten(value) + ': ' + optionProblem('model', value) + ': it is left out.');
        return;
      }
      $(o.id).value = value;
    });
    checkOptions();
  }

  // A change of an option: this session again with the options as they stand, unless one breaks its rule.
  function optionsChanged() {
    if (!cw.ready || !checkOptions()) return;
    cw.start(cw.sessionUpTo(cw.linkKeys()), cw.link());
  }
  OPTIONS.forEach(function (o) { $(o.id).addEventListener(o.name === 'model' ? 'change' : 'input', optionsChanged); });
  $('o-safety').addEventListener('change', optionsChanged);
  Array.prototype.forEach.call(document.querySelectorAll('#run-options .sign'), function (b) {
    b.addEventListener('click', function () {
      const input = $(b.dataset.for);
      input.value = /^\s*-/.test(input.value) ? input.value.replace(/^(\s*)-/, '$1') : '-' + input.value.replace(/^\s+/, '');
      optionsChanged();
    });
  });

  // A link read part by part: every part that cannot be taken is told on its own, and the session
  // the rest asks for.
  cw.linkSession = function (hash) {
    const notices = [], given = {}, count = {}, bad = {};
    hash.replace(/^#/, '').split('&').forEach(function (part) {
      if (part === '') return;
      const eq = part.indexOf('=');
      const name = eq < 0 ? part : part.slice(0, eq);
      if (NAMES.indexOf(name) < 0) {
        notices.push('The link\'s part "' + shorten(part) + '" is none of ' + NAMES.slice(0, -1).join(', ') + ' and ' +
          NAMES[NAMES.length - 1] + ': it is left out.');
        return;
      }
      count[name] = (count[name] || 0) + 1;
      if (count[name] === 2) notices.push('The link gives ' + name + '= more than once: none of them is taken.');
      if (count[name] > 1) {
        bad[name] = true;
        return;
      }
      if (eq < 0) {
        given[name] = null;
        return;
      }
      try {
        given[name] = decodeURIComponent(part.slice(eq + 1));
      } catch (err) {
        notices.push('The link\'s ' + name + '= is not URL-encoded UTF-8: it is left out.');
        bad[name] = true;
      }
    });
    Object.keys(bad).forEach(function (n) { delete given[n]; });
    // The real motion: truth alone is the cartesian reading; a frame the program does not know it tells.
    let truth = null;
    if ('truth' in given) truth = given.truth === null ? 'cartesian' : given.truth;
    $('truth').value = truth === 'cartesian' || truth === 'curvilinear' ? truth : '';
    cw.truthFrame = $('truth').value || null;
    // Out of the plane: 3d alone, or 3d=1; another value is told, and the motion stays in the plane.
    let outOfPlane = false;
    if ('3d' in given) {
      outOfPlane = given['3d'] === null || given['3d'] === '1';
      if (!outOfPlane) notices.push('The link\'s 3d takes no value (or 3d=1), not "' + shorten(given['3d']) + '": the motion stays in the plane.');
    }
    setThreeD(outOfPlane);
    cw.threeD = outOfPlane;
    showMode();
    optionsFromLink(given, notices);
    const formNames = FIELDS.map(function (f) { return f.name; }).concat(['mode']);
    const formGiven = formNames.filter(function (n) { return n in given || bad[n]; });
    if ('keys' in given || bad.keys) {
      formGiven.forEach(function (n) {
        notices.push('The link\'s ' + n + '= is left out: a link of keys types its keys, not the panel\'s values.');
      });
      if (bad.keys) return { kind: 'fresh', truth: truth, threeD: outOfPlane, notices: notices };
      if (given.keys === null) {
        notices.push('The link\'s keys has no value: no keys were typed.');
        return { kind: 'fresh', truth: truth, threeD: outOfPlane, notices: notices };
      }
      return { kind: 'keys', keys: given.keys, truth: truth, threeD: outOfPlane, notices: notices };
    }
    if (formGiven.length === 0) return { kind: 'fresh', truth: truth, threeD: outOfPlane, notices: notices };
    const s = formFromLink(given, bad, truth, notices);
    s.threeD = outOfPlane;
    return s;
  };

  function shorten(text) { return text.length > 40 ? text.slice(0, 40) + '…' : text; }

  // The panel at a parameter link's values, the missing ones as the panel has them: its session, or
  // a fresh one where a value breaks its rule (each told, and marked beside its field).
  function formFromLink(given, bad, truth, notices) {
    let fine = Object.keys(bad).length === 0;
    const noValue = function (n) {
      if (given[n] !== null) return false;
      notices.push('The link\'s ' + n + ' has no value: it is left out.');
      fine = false;
      return true;
    };
    if ('mode' in given && !noValue('mode')) {
      const m = cw.callText(Module['_cw_form_mode'], given.mode);
      if (m === '') {
        notices.push('The link\'s mode=' + shorten(given.mode) + ': ' + problem(0, -1, given.mode) + '.');
        fine = false;
      } else {
        $('f-mode').value = m;
      }
    }
    FIELDS.forEach(function (f) {
      if (!(f.name in given) || noValue(f.name)) return;
      const value = given[f.name];
      if ((f.name === 'vx0' || f.name === 'vy0') && mode() !== 1) {
        notices.push('The link\'s ' + f.name + '= is for mode 1 only (mode ' + mode() + ' computes its start velocity): it is left out.');
        return;
      }
      if ((f.name === 'z0' || f.name === 'vz0') && !threeD()) {
        notices.push('The link\'s ' + f.name + '= is for the motion out of the plane, which the link asks for with 3d: it is left out.');
        return;
      }
      if (f.name === 'vz0' && mode() === 3) {
        notices.push('The link\'s vz0= is for modes 1 and 2 (mode 3 computes its start velocity): it is left out.');
        return;
      }
      if (f.name === 't' && value.trim().toLowerCase() === 'period') {
        if (mode() === 3) {
          notices.push('The link\'s t=period is for modes 1 and 2: mode 3 takes the rendezvous time in minutes.');
          fine = false;
        } else {
          $('f-time').value = 'period';
        }
        return;
      }
      if (f.name === 't' && mode() !== 3) $('f-time').value = 'minutes';
      $(f.id).value = value;
      const why = problem(mode(), f.field, value);
      if (why) {
        notices.push('The link\'s ' + f.name + '=' + shorten(value) + ': ' + why + '.');
        fine = false;
      }
    });
    showMode();
    if (!check()) fine = false;
    if (!fine) {
      notices.push('Nothing was plotted: the panel shows the values; correct them and the plot follows.');
      return { kind: 'fresh', truth: truth, notices: notices };
    }
    return { kind: 'form', form: values(), truth: truth, notices: notices };
  }

  // The results beside the plot, in the program's own words: the period of its selection, the
  // rendezvous table, and the plot's panels.
  function table(caption, rows) {
    const t = document.createElement('table');
    t.createCaption().textContent = caption;
    rows.forEach(function (r) {
      const tr = t.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = r[0];
      tr.appendChild(th);
      tr.insertCell().textContent = r[1];
    });
    return t;
  }

  // The values of a plot's side panels: its start (left) and its extent and scale (right).
  function panels(rows) {
    const left = [], right = [];
    rows.split('\n').slice(2, 10).forEach(function (r) {
      [[r.slice(0, 30), left], [r.slice(50), right]].forEach(function (side) {
        const m = /^\s*(\S+)\s*=\s*(\S+)\s*(\S*)\s*$/.exec(side[0]);
        if (m) side[1].push([m[1], m[2] + (m[3] ? ' ' + m[3] : '')]);
      });
    });
    return { left: left, right: right };
  }

  // The results of a selection: rebuilt at its plot, and its top view's values added after them.
  let resultsPlot = 0;  // the plot whose values the results hold
  cw.hooks.begin.push(function () { resultsPlot = 0; });
  cw.hooks.plot.push(function (rows, plot) {
    const s = cw.session;
    if (s && s.kind === 'form' && s.formKeysLength === undefined && !plot.aside) s.formKeysLength = cw.typed.length;
    const body = $('results-body');
    const p = panels(rows);
    if (plot.topView && resultsPlot !== 0 && resultsPlot === plot.number - 1) {
      if (p.left.length) body.appendChild(table('The top view\'s start values', p.left));
      if (p.right.length) body.appendChild(table('The top view\'s extent and scale' + (p.right.length > 5 ? ', and the real motion' : ''), p.right));
      resultsPlot = plot.number;
      if (s) s.plotShownMs = performance.now();
      return;
    }
    body.textContent = '';
    const period = cw.callText(Module['_cw_session_period']).trim();
    if (period) {
      const para = document.createElement('p');
      para.textContent = 'Orbital period: ' + period + ' minutes';
      body.appendChild(para);
    }
    if (cw.lastReport) {
      const lines = cw.lastReport.split('\n').slice(1).map(function (r) { return /^\s*(.+?)\s*=\s*(\S+)\s*$/.exec(r); })
        .filter(Boolean).map(function (m) { return [m[1].replace(/\s+/g, ' '), m[2]]; });
      body.appendChild(table('Rendezvous (the delta-V table)', lines));
    }
    const view = plot.topView ? 'The top view\'s' : s && s.threeD ? 'The in-plane plot\'s' : 'The plot\'s';
    if (p.left.length) body.appendChild(table(view + ' start values', p.left));
    if (p.right.length) body.appendChild(table(view + ' extent and scale' + (p.right.length > 5 ? ', and the real motion' : ''), p.right));
    cw.lastReport = null;
    resultsPlot = plot.number;
    if (s && !plot.aside) s.plotShownMs = performance.now();
  });

  showMode();
})();
