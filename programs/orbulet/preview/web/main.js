// The panel: controls, picture, timeline and files, wired to the server.
//
// Rendering: while a control or the scrubber moves, drafts at reduced size;
// the full frame once it stops. A new request supersedes the one in flight
// (the server cancels it through the module's progress callback), except
// that a draft never supersedes a draft: the one in flight finishes and the
// newest wish follows it, so that a steady drag keeps showing pictures.

import { api } from './api.js';
import { buildControls } from './controls.js';
import { keyIndexAt, keysOf, withKey, withValue, withoutKey } from './keyframes.js';
import { createPicture } from './picture.js';
import { createTimeline } from './timeline.js';

const $ = (id) => document.getElementById(id);

// Timings the browser test reads: how long each edit took to reach the
// screen, and every picture shown.
window.panelMetrics = { edits: [], pictures: [] };

function say(text, isError = false) {
  $('message').textContent = text;
  $('message').classList.toggle('error', isError);
}

function draftFactor(scene) {
  return Math.max(scene.width, scene.height) > 2000 ? 4 : 2;
}

async function start() {
  const info = await api.controls();
  const { scene } = info;
  let documentNow = info.document;
  documentNow.params ??= {};
  let values = {};
  let focused = null;

  $('scene-file').textContent = scene.file;
  $('render-depth').value = String(scene.depth);
  $('range-last').value = String(scene.frames - 1);
  $('range-first').max = $('range-last').max = String(scene.frames - 1);

  const picture = createPicture($('picture'), $('point-handles'), scene);
  const timeline = createTimeline(
    { scrubber: $('scrubber'), play: $('play'), marks: $('key-marks'), readout: $('time-readout') },
    scene, (frame, final) => { refreshValues(); render(final === true ? 'full' : final ? 'play' : 'draft'); });

  // ---- rendering ----
  let serial = 0;
  let shown = 0;
  let inFlight = null;
  let waiting = null;
  function render(kind, editTime) {
    const wish = { kind, editTime, frame: timeline.frame };
    if (inFlight && inFlight.kind !== 'full' && kind !== 'full') {
      waiting = wish;  // keep the newest only
      return;
    }
    send(wish);
  }
  async function send(wish) {
    const mine = ++serial;
    inFlight = { ...wish, serial: mine };
    const draft = wish.kind === 'draft' ? draftFactor(scene) : 1;
    try {
      const result = await api.render(wish.frame, draft, $('render-path').value);
      if (!result && mine === serial) {
        // Superseded by an older request that reached the server later (they
        // travel on separate connections): this is still the newest wish.
        send(wish);
        return;
      }
      if (result && mine > shown) {
        shown = mine;
        await picture.show(result.blob, {
          frame: String(wish.frame), draft: String(draft), serial: String(mine),
          path: $('render-path').value,
        });
        $('render-info').textContent =
          `frame ${wish.frame}${draft > 1 ? ` draft 1/${draft}` : ''}: ${result.size}, ${result.milliseconds.toFixed(1)} ms`;
        $('render-progress').value = 1;
        const now = performance.now();
        window.panelMetrics.pictures.push({ frame: wish.frame, draft, serial: mine, ms: result.milliseconds });
        if (wish.editTime !== undefined) window.panelMetrics.edits.push({ draft, latency: now - wish.editTime });
      }
    } catch (error) {
      say(error.message, true);
    } finally {
      if (inFlight?.serial === mine) {
        inFlight = null;
        if (waiting) {
          const next = waiting;
          waiting = null;
          send(next);
        }
      }
    }
  }

  // ---- values, states, keys ----
  async function refreshValues() {
    const seconds = timeline.seconds;
    values = await api.values(seconds);
    if (seconds !== timeline.seconds) return;  // the scrubber moved on
    panel.show(values);
    for (const control of info.controls) {
      if (control.kind === 'point') picture.showPoint(control.name, values[control.name]);
    }
    showKeys();
  }
  function showStates(states, flags) {
    panel.setStates(states);
    for (const control of info.controls) {
      if (control.kind === 'point') picture.setPointDisabled(control.name, states[control.index]?.disabled);
    }
    const lights = flags.uses_composition_lights;
    $('dynamic-flags').textContent = `Frames depend on the composition's lights: ${lights ? 'yes' : 'no'}`;
    $('dynamic-flags').dataset.compositionLights = String(lights);
  }
  function showKeys() {
    const times = new Map();
    for (const [name, row] of panel.rows) {
      const keys = keysOf(documentNow.params[name]);
      row.stopwatch.classList.toggle('keyed', keys !== null);
      row.stopwatch.classList.toggle('on-key', keyIndexAt(keys, timeline.seconds, timeline.tolerance) >= 0);
      for (const [seconds] of keys ?? []) {
        const at = [...times.keys()].find((t) => Math.abs(t - seconds) <= timeline.tolerance) ?? seconds;
        times.set(at, [...(times.get(at) ?? []), name]);
      }
    }
    timeline.showKeys(times, focused);
  }

  // ---- edits: one request at a time, the newest entry per control ----
  const edits = new Map();
  let sending = false;
  function commit(name, entry, final) {
    edits.set(name, { entry, final, time: performance.now() });
    if (!sending) flush();
  }
  async function flush() {
    sending = true;
    while (edits.size > 0) {
      const [name, edit] = edits.entries().next().value;
      edits.delete(name);
      try {
        const answer = await api.setParam(name, edit.entry, timeline.seconds);
        if (edit.entry === null) delete documentNow.params[name];
        else documentNow.params[name] = edit.entry;
        showStates(answer.states, answer.flags);
        if (answer.warnings.length > 0) say(answer.warnings.join('; '));
        render(edit.final ? 'full' : 'draft', edit.time);
        if (edit.final) refreshValues();
        else showKeys();
      } catch (error) {
        say(error.message, true);
        refreshValues();
      }
    }
    sending = false;
  }
  const tolerance = () => timeline.tolerance;
  const panel = buildControls($('controls'), info.controls, {
    onEdit(control, value, final) {
      focused = control.name;
      values[control.name] = value;
      if (control.kind === 'point') picture.showPoint(control.name, value);
      commit(control.name, withValue(documentNow.params[control.name], timeline.seconds, value, tolerance()), final);
    },
    onKey(control) {
      focused = control.name;
      const entry = documentNow.params[control.name];
      const value = values[control.name];
      const onKey = keyIndexAt(keysOf(entry), timeline.seconds, tolerance()) >= 0;
      commit(control.name, onKey ? withoutKey(entry, timeline.seconds, value, tolerance())
                                 : withKey(entry, timeline.seconds, value, tolerance()), true);
    },
  });
  for (const control of info.controls) {
    if (control.kind !== 'point') continue;
    picture.addHandle(control.name, (point, final) => {
      if (panel.rows.get(control.name).disabled) return;
      panel.rows.get(control.name).show(point);
      values[control.name] = point;
      focused = control.name;
      picture.showPoint(control.name, point);
      commit(control.name, withValue(documentNow.params[control.name], timeline.seconds, point, tolerance()), final);
    });
  }
  showStates(info.states, info.flags);
  await refreshValues();
  render('full');

  // ---- files ----
  $('render-path').addEventListener('change', () => render('full'));
  $('render-depth').addEventListener('change', async () => {
    const next = structuredClone(documentNow);
    next.render = { ...(next.render ?? {}), depth: Number($('render-depth').value) };
    try {
      const answer = await api.replaceScene(next);
      documentNow = answer.document;
      documentNow.params ??= {};
      showStates(answer.states, answer.flags);
      render('full');
    } catch (error) {
      say(error.message, true);
    }
  });
  $('save-scene').addEventListener('click', async () => {
    try {
      say(`Saved ${(await api.save()).file}`);
    } catch (error) {
      say(error.message, true);
    }
  });
  $('download-scene').addEventListener('click', () => {
    const text = `${JSON.stringify(documentNow, null, 2)}\n`;
    $('download-scene').href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  });
  $('load-scene').addEventListener('change', async () => {
    const file = $('load-scene').files[0];
    if (!file) return;
    try {
      await api.replaceScene(JSON.parse(await file.text()));
      location.reload();  // frames, size and values may all have changed
    } catch (error) {
      say(`${file.name}: ${error.message}`, true);
    }
  });

  let followTimer;

  // ---- range renders and progress ----
  let range = null;
  // A short range can finish before the request that started it has been
  // answered, so the feed's events for a ticket not yet known are kept (the
  // latest of each kind) and shown once the answer names it.
  let early = new Map();
  const showRangeFrame = (event) => {
    $('range-progress').value = (event.frame - event.first + 1) / (event.last - event.first + 1);
    $('range-info').textContent = `frame ${event.frame}: ${event.file}`;
  };
  const showRangeEnd = (event) => {
    $('range-cancel').disabled = true;
    $('range-info').textContent = event.status === 'failed' ? `failed: ${event.error}`
      : `${event.status}: frames ${event.first} to ${event.last}`;
    $('range-info').dataset.status = event.status;
  };
  const keepEarly = (kind, event) => {
    early.set(event.ticket, { ...early.get(event.ticket), [kind]: event });
  };
  $('range-start').addEventListener('click', async () => {
    try {
      early = new Map();
      range = await api.startRange(Number($('range-first').value), Number($('range-last').value));
      $('range-progress').value = 0;
      $('range-cancel').disabled = false;
      $('range-info').textContent = `rendering to ${range.pattern}`;
      delete $('range-info').dataset.status;
      const seen = early.get(range.ticket) ?? {};
      early = new Map();
      if (seen.range) showRangeFrame(seen.range);
      if (seen.range_end) showRangeEnd(seen.range_end);
    } catch (error) {
      say(error.message, true);
    }
  });
  $('range-cancel').addEventListener('click', () => api.cancelRange().catch((error) => say(error.message, true)));
  api.events({
    progress(event) {
      if (event.job === 'frame' && event.total > 0) $('render-progress').value = event.current / event.total;
    },
    range(event) {
      if (range?.ticket === event.ticket) showRangeFrame(event);
      else keepEarly('range', event);
    },
    range_end(event) {
      if (range?.ticket === event.ticket) showRangeEnd(event);
      else keepEarly('range_end', event);
    },
    // Another tab's edits: the document, states and picture follow them,
    // the picture once the other tab's control rests (a render here would
    // supersede its drafts).
    edit(event) {
      if (event.tab === api.tab) return;
      if (event.entry === null) delete documentNow.params[event.name];
      else documentNow.params[event.name] = event.entry;
      showStates(event.states, event.flags);
      clearTimeout(followTimer);
      followTimer = setTimeout(() => { refreshValues(); render('full'); }, 300);
    },
    scene(event) {
      if (event.tab !== api.tab) location.reload();  // size, frames and values may all differ
    },
  });
  document.body.dataset.ready = 'true';
}

start().catch((error) => say(error.message, true));
