// The effect-controls panel in a real browser: Debian's Chromium, headless,
// driven by Playwright. Starts `orbulet preview` on a 960 x 540 scene, then
// drags a slider, switches the light controls and checks them against
// `orbulet controls`, sets and removes keyframes, scrubs, saves the scene,
// renders a range to files and compares the page's picture with
// `orbulet render` of the saved scene, value for value, opens eight tabs
// that follow each other's edits. Reports how long a
// "Birth Rate" drag takes to reach the screen (drafts) and the full frame.
//
//   node panel.test.mjs --orbulet build/release/bin/orbulet --work DIR
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';

import { decodePng } from './png_pixels.mjs';

const { values: options } = parseArgs({
  options: { orbulet: { type: 'string' }, work: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.orbulet && options.work, 'usage: --orbulet PROGRAM --work DIR [--screenshots DIR]');
const work = path.resolve(options.work);

// A 960 x 540 solid layer lit by the composition's lights once "Using" asks
// for them.
const SCENE = {
  description: 'browser test of the effect-controls panel',
  input: { color: '#2E4A6B' },
  width: 960,
  height: 540,
  fps: 30,
  params: { Producer: [480, 300], 'Birth Rate': 1, Velocity: 2, 'Radius X': 8, 'Radius Y': 8 },
  render: { depth: 8, quality: 'high' },
  lights: [
    { type: 'spot', position: [240, -160, -900], point_of_interest: [480, 270, 0], intensity: 200,
      color: '#FFD9A0', cone_angle: 70, cone_feather: 50 },
    { type: 'point', position: [840, 460, -400], intensity: 120, color: '#80B0FF' },
  ],
};

function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    if (existsSync(candidate)) return candidate;
  }
  throw new Error(`${name} is not on PATH`);
}

function startPreview(sceneFile) {
  const child = spawn(options.orbulet, ['preview', sceneFile, '--out-dir', path.join(work, 'frames')],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:(\d+)\/[0-9a-f]+\//);
      if (found) resolve({ child, url: found[0], port: Number(found[1]) });
    });
    child.on('exit', (code) => reject(new Error(`orbulet preview exited with ${code}: ${text}`)));
  });
}

// A raw request, so that the Host header can be anything.
function request(port, requestPath, host) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: requestPath, headers: { Host: host } },
      (res) => { res.resume(); res.on('end', () => resolve(res.statusCode)); });
    req.on('error', reject);
    req.end();
  });
}

function connects(address, port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: address, port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// "  18  Light Intensity  greyed" lines of `orbulet controls`.
function controlsReport(sceneFile) {
  const text = execFileSync(options.orbulet, ['controls', sceneFile], { encoding: 'utf8' });
  const states = {};
  for (const [, name, state] of text.matchAll(/^\s+\d+\s+(.+?)\s+(active|greyed)$/gm)) {
    states[name] = state === 'greyed';
  }
  return { states, lights: /composition's lights: yes/.test(text) };
}

async function pageStates(page, names) {
  const states = {};
  for (const name of names) {
    states[name] = (await page.getAttribute(`[data-control="${name}"]`, 'data-disabled')) === 'true';
  }
  return states;
}

// Waits for a picture newer than `after` that matches the wish.
async function waitForPicture(page, after, { frame, draft = 1 } = {}) {
  await page.waitForFunction(([serial, wantFrame, wantDraft]) => {
    const image = document.getElementById('picture');
    return image.complete && Number(image.dataset.serial) > serial && image.dataset.draft === String(wantDraft) &&
      (wantFrame === null || image.dataset.frame === String(wantFrame));
  }, [after, frame ?? null, draft]);
  return Number(await page.getAttribute('#picture', 'data-serial'));
}

const shownSerial = async (page) => Number((await page.getAttribute('#picture', 'data-serial')) ?? 0);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

test('the effect-controls panel in Chromium', async (t) => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  const sceneFile = path.join(work, 'scene.json');
  writeFileSync(sceneFile, `${JSON.stringify(SCENE, null, 2)}\n`);

  const { child, url, port } = await startPreview(sceneFile);
  const browser = await chromium.launch({
    executablePath: findOnPath('chromium'),
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run',
           // Chromium repaints only the changed part of a tile, clipped, and
           // the edges of round shapes across that clip blend a little
           // differently; which parts changed depends on when the page's
           // updates arrived. Whole tiles make the same picture every run.
           ...(options.screenshots ? ['--disable-partial-raster'] : []),
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  t.after(async () => {
    await browser.close();
    child.kill();
  });

  await t.test('only token-bearing requests to the loopback address and port are served', async () => {
    const tokenPath = new URL(url).pathname;
    assert.equal(await request(port, `${tokenPath}api/controls`, `127.0.0.1:${port}`), 200);
    assert.equal(await request(port, '/api/controls', `127.0.0.1:${port}`), 403);
    assert.equal(await request(port, '/0123456789abcdef0123456789abcdef/api/controls', `127.0.0.1:${port}`), 403);
    assert.equal(await request(port, `${tokenPath}api/controls`, `rebound.example:${port}`), 403);
    const outside = Object.values(os.networkInterfaces()).flat()
      .filter((address) => address && !address.internal && address.family === 'IPv4');
    for (const { address } of outside) {
      assert.equal(await connects(address, port), false, `reachable on ${address}`);
    }
    assert.equal(await connects('127.0.0.2', port), false, 'listening beyond 127.0.0.1');
  });

  const context = await browser.newContext({ viewport: { width: 1480, height: 900 } });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  let serial = await waitForPicture(page, 0, { frame: 0 });

  await t.test('controls follow the module: precision, percent, popups, groups, cannot-vary', async () => {
    assert.equal(await page.inputValue('[data-control="Blob Influence"] input[type=number]'), '100');
    assert.equal(await page.inputValue('[data-control="Roughness"] input[type=number]'), '0.025');
    const separators = await page.$$eval('[data-control="Animation"] option[disabled]', (o) => o.length);
    assert.equal(separators, 2);
    assert.equal(await page.isDisabled('[data-control="Longevity (sec)"] .stopwatch'), true);
    assert.equal(await page.isDisabled('[data-control="Velocity"] .stopwatch'), false);
    assert.equal(await page.getAttribute('[data-point="Producer"]', 'style').then((s) => s.includes('50%')), true);
  });

  await t.test('dragging Birth Rate shows drafts, then the full frame', async () => {
    await page.evaluate(() => { window.panelMetrics.edits.length = 0; });
    const slider = page.locator('[data-control="Birth Rate"] input[type=range]');
    const box = await slider.boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.2, y);
    await page.mouse.down();
    for (let step = 1; step <= 30; step += 1) {
      await page.mouse.move(box.x + box.width * (0.2 + step * 0.02), y);
      await page.waitForTimeout(30);  // a hand's pace: about 30 moves a second
    }
    await page.mouse.up();
    serial = await waitForPicture(page, serial, { frame: 0 });
    const edits = await page.evaluate(() => window.panelMetrics.edits);
    const drafts = edits.filter((e) => e.draft > 1).map((e) => e.latency);
    const full = edits.filter((e) => e.draft === 1).map((e) => e.latency);
    assert.ok(drafts.length > 0, 'no draft reached the screen while dragging');
    assert.ok(full.length > 0, 'no full frame after the drag');
    const shown = Number(await page.inputValue('[data-control="Birth Rate"] input[type=number]'));
    assert.ok(shown > 1.5, `Birth Rate shows ${shown}`);
    console.log(`Birth Rate drag on 960x540: ${drafts.length} drafts on screen for 30 moves, ` +
                `edit to draft picture median ${median(drafts).toFixed(0)} ms, max ` +
                `${Math.max(...drafts).toFixed(0)} ms; full frame after release ${full.at(-1).toFixed(0)} ms`);
  });

  await t.test('"Using" and "Light Type" grey the light controls as `orbulet controls` says', async () => {
    const lightNames = ['Using', 'Light Intensity', 'Light Color', 'Light Type', 'Light Height',
                        'Light Position', 'Light Direction'];
    for (const choice of [{ Using: 'AE Lights' }, { Using: 'Effect Light', 'Light Type': 'Point Light' },
                          { 'Light Type': 'Distant Light' }]) {
      for (const [name, entry] of Object.entries(choice)) {
        const answered = page.waitForResponse((r) => r.url().endsWith('/api/param'));
        await page.selectOption(`[data-control="${name}"] select`, { label: entry });
        await answered;
      }
      await page.click('#save-scene');
      await page.waitForSelector('#message:has-text("Saved")');
      await page.evaluate(() => { document.getElementById('message').textContent = ''; });
      const expected = controlsReport(sceneFile);
      // The page greys its controls once it has read the module's answer.
      await page.waitForFunction((states) => Object.entries(states).every(([name, greyed]) =>
        document.querySelector(`[data-control="${name}"]`).dataset.disabled === String(greyed)),
        expected.states, { timeout: 10000 }).catch(() => {});
      assert.deepEqual(await pageStates(page, lightNames), expected.states, JSON.stringify(choice));
      assert.equal(await page.getAttribute('#dynamic-flags', 'data-composition-lights'),
                   String(expected.lights));
    }
  });

  await t.test('a point control is dragged on the picture itself', async () => {
    const handle = await page.locator('[data-point="Producer"]').boundingBox();
    const picture = await page.locator('#picture').boundingBox();
    const scale = SCENE.width / picture.width;  // layer pixels per screen pixel
    const before = await shownSerial(page);
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 10; step += 1) {
      await page.mouse.move(handle.x + handle.width / 2 + step * 10, handle.y + handle.height / 2 - step * 4);
    }
    await page.mouse.up();
    await waitForPicture(page, before, { frame: 0 });
    const x = Number(await page.inputValue('[data-control="Producer"] input >> nth=0'));
    const y = Number(await page.inputValue('[data-control="Producer"] input >> nth=1'));
    assert.ok(Math.abs(x - (480 + 100 * scale)) <= 2 * scale, `Producer x ${x}`);
    assert.ok(Math.abs(y - (300 - 40 * scale)) <= 2 * scale, `Producer y ${y}`);
  });

  await t.test('keyframes are set and removed at the current time and shown on the timeline', async () => {
    const marks = () => page.$$eval('#key-marks .key-mark', (m) => m.map((e) => Number(e.dataset.seconds)));
    const radius = '[data-control="Radius X"]';
    await page.click(`${radius} .stopwatch`);  // a key at frame 0 with the current value
    await page.waitForFunction(() => document.querySelectorAll('#key-marks .key-mark').length === 1);
    const before = await shownSerial(page);
    await page.fill('#scrubber', '20');
    await waitForPicture(page, before, { frame: 20 });
    await page.fill(`${radius} input[type=number]`, '24');
    await page.press(`${radius} input[type=number]`, 'Enter');  // a keyed control takes a key here
    await page.waitForFunction(() => document.querySelectorAll('#key-marks .key-mark').length === 2);
    assert.deepEqual(await marks(), [0, 20 / 30]);
    await page.click(`${radius} .stopwatch`);  // on a key: removes it
    await page.waitForFunction(() => document.querySelectorAll('#key-marks .key-mark').length === 1);
    // Only the key at 0 is left, so the control shows its value again.
    await page.waitForFunction((selector) => document.querySelector(selector).value === '8',
                               `${radius} input[type=number]`);
    await page.fill(`${radius} input[type=number]`, '24');
    await page.press(`${radius} input[type=number]`, 'Enter');
    await page.waitForFunction(() => document.querySelectorAll('#key-marks .key-mark').length === 2);
    assert.equal(await page.isDisabled('[data-control="Longevity (sec)"] .stopwatch'), true);
  });

  let pictureBytes;
  await t.test('scrubbing renders the frame on its own with interpolated values', async () => {
    const before = await shownSerial(page);
    await page.fill('#scrubber', '10');
    await waitForPicture(page, before, { frame: 10 });
    await page.waitForFunction(() => document.querySelector('[data-control="Radius X"] input[type=number]').value === '16');
    pictureBytes = Buffer.from(await page.evaluate(async () => {
      const blob = await (await fetch(document.getElementById('picture').src)).blob();
      return [...new Uint8Array(await blob.arrayBuffer())];
    }));
  });

  await t.test('the saved scene renders from the command line exactly as the page shows it', async () => {
    await page.click('#save-scene');
    await page.waitForSelector('#message:has-text("Saved")');
    const saved = JSON.parse(readFileSync(sceneFile, 'utf8'));
    assert.deepEqual(saved.params['Radius X'], [[0, 8], [20 / 30, 24]]);
    assert.equal(saved.params.Using, 'Effect Light');
    assert.ok(saved.params.Producer[0] > 560, `saved Producer ${saved.params.Producer}`);
    assert.ok(saved.params['Birth Rate'] > 1.5);
    execFileSync(options.orbulet, ['render', sceneFile, '--frames', '10', '--out',
                                   path.join(work, 'cli_####.png')], { stdio: 'ignore' });
    const command = decodePng(readFileSync(path.join(work, 'cli_0010.png')));
    const shown = decodePng(pictureBytes);
    assert.deepEqual([shown.width, shown.height, shown.bitDepth], [command.width, command.height, 8]);
    assert.ok(shown.pixels.equals(command.pixels), 'the page shows other values than `orbulet render` wrote');
    let opaque = 0;
    for (let i = 3; i < shown.pixels.length; i += 4) opaque += shown.pixels[i] > 0 ? 1 : 0;
    assert.ok(opaque > 1000, 'the frame shows hardly any blobs');
  });

  await t.test('a range renders to files with a progress bar', async () => {
    await page.fill('#range-first', '0');
    await page.fill('#range-last', '2');
    await page.click('#range-start');
    await page.waitForSelector('#range-info[data-status="done"]');
    assert.equal(Number(await page.getAttribute('#range-progress', 'value')), 1);
    for (const frame of ['0000', '0001', '0002']) {
      assert.ok(existsSync(path.join(work, 'frames', `frame_${frame}.png`)), frame);
    }
  });

  await t.test('play runs through the frames and pause stops on a rendered frame', async () => {
    const start = Number(await page.inputValue('#scrubber'));
    await page.click('#play');
    await page.waitForFunction((from) => Number(document.getElementById('picture').dataset.frame) > from + 2, start);
    await page.click('#play');
    const stopped = Number(await page.inputValue('#scrubber'));
    assert.ok(stopped > start + 2, `stopped at ${stopped}`);
    await waitForPicture(page, 0, { frame: stopped });
    await page.waitForTimeout(300);  // no frame advances once paused
    assert.equal(Number(await page.inputValue('#scrubber')), stopped);
  });

  await t.test('seven more tabs load, and an edit in one reaches every other', async () => {
    // A browser opens six connections per server: tabs share one event
    // stream, so that the seventh and eighth still load.
    const tabs = [];
    for (let i = 0; i < 7; i += 1) {
      const tab = await context.newPage();
      tab.on('pageerror', (error) => pageErrors.push(error.message));
      await tab.goto(url);
      await tab.waitForSelector('body[data-ready="true"]');
      await waitForPicture(tab, 0, {});
      tabs.push(tab);
    }
    const last = tabs.at(-1);
    await last.fill('[data-control="Velocity"] input[type=number]', '5');
    await last.press('[data-control="Velocity"] input[type=number]', 'Enter');
    for (const other of [page, ...tabs.slice(0, -1)]) {
      await other.waitForFunction(() =>
        document.querySelector('[data-control="Velocity"] input[type=number]').value === '5');
    }
    for (const tab of tabs) await tab.close();
  });

  if (options.screenshots) {
    // One fixed state for the README's picture: frame 10, fully rendered.
    mkdirSync(options.screenshots, { recursive: true });
    await page.setViewportSize({ width: 1480, height: 1240 });
    const before = await shownSerial(page);
    await page.fill('#scrubber', '10');
    await waitForPicture(page, before, { frame: 10 });
    // The render's time differs on every run: the picture leaves it out, so
    // that the same build makes the same bytes.
    await page.evaluate(() => {
      const info = document.getElementById('render-info');
      info.textContent = info.textContent.replace(/, [0-9.]+ ms$/, '');
    });
    // Nor does it show the checkout's own folder: the scene's path is given
    // from where the script runs, as the README's commands give paths.
    await page.evaluate(({ full, shown }) => {
      for (const id of ['scene-file', 'message']) {
        const element = document.getElementById(id);
        element.textContent = element.textContent.replaceAll(full, shown);
      }
    }, { full: path.resolve(sceneFile), shown: path.relative(process.cwd(), path.resolve(sceneFile)) });
    await page.screenshot({ path: path.join(options.screenshots, 'preview_panel.png'), animations: 'disabled', caret: 'hide' });
  }
  assert.deepEqual(pageErrors, []);
});
