// The built page in a real browser (Debian's chromium, headless, driven by
// playwright-core) served from 127.0.0.1: it loads without errors and asks
// nothing of any other host, a click and a typed designation give the
// program's answers, lists give their CSV and their bad lines the program's
// messages, the grid of every scheme draws at two zoom levels, garbage gets a
// message, and a long list leaves the page free while the worker counts.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { Arkusz, toCsv } from '../src/api.js';
import { lastFields, loadModule, run, webBuild } from './helpers.mjs';
import { serve } from './server.mjs';

const CHROMIUM = process.env.ARKUSZ_CHROMIUM ?? '/usr/bin/chromium';
const pageFolder = join(webBuild, 'page');

let server;
let browser;
let page;
let problems;
let api;

// Web Mercator of the map's view, from degrees.
function mercator(lat, lon) {
  const R = 6378137;
  return [(R * lon * Math.PI) / 180, R * Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360))];
}

async function setView(lat, lon, zoom) {
  await page.evaluate(([center, z]) => {
    const map = window.arkuszPage.map;
    const view = map.getView();
    view.setCenter(center);
    view.setZoom(z);
    // Rendered at once: the map's pixels of coordinates are those of its last
    // rendered frame, which on a busy machine may still be the view before.
    map.renderSync();
  }, [mercator(lat, lon), zoom]);
}

// Waits for the grid drawn for the view of `zoom` after a change.
async function gridAfter(change, zoom) {
  await page.evaluate(() => {
    window.arkuszPage.grid = null;
  });
  await change();
  await page.waitForFunction((z) => window.arkuszPage.grid !== null && window.arkuszPage.grid.zoom === z,
    zoom, { timeout: 60000 });
  return page.evaluate(() => {
    const { grid, map } = window.arkuszPage;
    const layer = map.getLayers().item(3);
    return { ...grid, features: layer.getSource().getFeatures().length };
  });
}

before(async () => {
  assert.ok(existsSync(join(pageFolder, 'index.html')), `no page built in ${pageFolder}`);
  assert.ok(existsSync(CHROMIUM), `no browser at ${CHROMIUM}`);
  api = new Arkusz(await loadModule());
  server = await serve(pageFolder);
  browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

beforeEach(async () => {
  problems = [];
  page = await browser.newPage({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (!['127.0.0.1', ''].includes(url.hostname) && !url.protocol.startsWith('data') && !url.protocol.startsWith('blob')) {
      problems.push(`request to another host: ${request.url()}`);
    }
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.arkuszPage?.ready === true, null, { timeout: 60000 });
});

afterEach(async () => {
  await page.close();
  assert.deepEqual(problems, [], 'no console errors, no page errors, nothing fetched elsewhere');
});

describe('the page', () => {
  test('loads with Poland, the 1965 zones and a grid', async () => {
    const layers = await page.evaluate(() => window.arkuszPage.map.getLayers().getArray()
      .map((layer) => (layer.getSource().getFeatures ? layer.getSource().getFeatures().length : -1)));
    assert.equal(layers[0], -1, 'the OSM layer has no features');
    assert.ok(layers[1] >= 1, 'Poland');
    assert.equal(layers[2], 5, 'five 1965 zones');
    assert.equal(await page.evaluate(() => window.arkuszPage.map.getLayers().item(0).getVisible()), false,
      'OSM off by default');
    assert.match(await page.textContent('#status'), /Gotowe/);
  });

  test('a click on a known point shows its designations in every scheme and scale', async () => {
    const [lat, lon] = [52.2297, 21.0122];
    await setView(lat, lon, 12);
    await page.waitForFunction(() => window.arkuszPage.grid !== null);
    const pixel = await page.evaluate((coordinate) => window.arkuszPage.map.getPixelFromCoordinate(coordinate),
      mercator(lat, lon));
    const box = await page.locator('#map').boundingBox();
    await page.mouse.click(box.x + pixel[0], box.y + pixel[1]);
    await page.waitForSelector('#point-result td.designation');
    const a = await page.inputValue('#point-a');
    const b = await page.inputValue('#point-b');
    assert.ok(Math.abs(Number(a) - lat) < 1e-3 && Math.abs(Number(b) - lon) < 1e-3, `${a} ${b}`);
    const shown = await page.$$eval('#point-result td.designation', (cells) => cells.map((c) => c.textContent));
    const expected = [];
    for (const [scheme, scales] of [['1965', [100000, 50000, 25000, 10000, 5000, 2000, 1000, 500]],
      ['2000', [10000, 5000, 2000, 1000, 500]],
      ['1992', [1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2500, 1250]]]) {
      for (const scale of scales) {
        const out = run(['sheet', '--system', scheme, '--scale', String(scale), '--from', 'wgs84'], `${a}\t${b}\n`);
        expected.push(lastFields(out.lines[0], 1)[0]);
      }
    }
    assert.deepEqual(shown, expected);
    assert.ok(shown.includes('N-34-139-A-c-1-1'), 'Warsaw\'s 1:10 000 sheet of 1992 is among them');
    // The point in the 1992 system, as the program gives it.
    const out = run(['transform', '--from', 'wgs84', '--to', '1992'], `${a}\t${b}\n`);
    const text = await page.textContent('#point-result');
    assert.ok(text.includes(out.lines[0].split('\t').slice(0, 2).join(' ')), out.lines[0]);
  });

  test('a designation and a point\'s coordinates copy to the clipboard', async () => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await page.selectOption('#point-system', '1992');
    await page.fill('#point-a', '486000');
    await page.fill('#point-b', '637000');
    await page.click('#point-form button');
    await page.waitForSelector('#point-result td.designation');
    const out = run(['sheet', '--system', '1992', '--scale', '10000'], '486000\t637000\n');
    const expected = lastFields(out.lines[0], 1)[0];
    const row = page.locator('#point-result tr', { hasText: expected }).first();
    await row.locator('button.copy').click();
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Skopiowano.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
    const wgs84 = run(['transform', '--from', '1992', '--to', 'wgs84'], '486000\t637000\n');
    const text = wgs84.lines[0].split('\t').slice(0, 2).join(' ');
    await page.locator('#point-result tr', { hasText: text }).locator('button.copy').click();
    await page.waitForFunction(async (t) => (await navigator.clipboard.readText()) === t, text);
  });

  test('a point typed in the 2000 system with a decimal comma', async () => {
    await page.selectOption('#point-system', '2000:7');
    await page.fill('#point-a', '5965251,5');
    await page.fill('#point-b', '7511601,5');
    await page.click('#point-form button');
    await page.waitForSelector('#point-result td.designation');
    const shown = await page.$$eval('#point-result td.designation', (cells) => cells.map((c) => c.textContent));
    const out = run(['sheet', '--system', '2000', '--scale', '500'], '5965251.5\t7511601.5\n');
    assert.ok(shown.includes(lastFields(out.lines[0], 1)[0]));
  });

  test('a typed designation draws its outline, bounds, family and overlaps', async () => {
    await page.fill('#sheet-designation', '7.209.22');
    await page.click('#sheet-form button');
    await page.waitForFunction(() => window.arkuszPage.sheet?.designation === '7.209.22');
    const drawn = await page.evaluate(() => window.arkuszPage.map.getLayers().item(4).getSource().getFeatures()
      .filter((f) => f.get('kind') === 'sheet').map((f) => ({
        designation: f.get('designation'), vertices: f.getGeometry().getCoordinates()[0].length,
      })));
    assert.equal(drawn.length, 1);
    assert.equal(drawn[0].designation, '7.209.22');
    assert.ok(drawn[0].vertices >= 5);
    const bounds = await page.$$eval('#sheet-bounds td', (cells) => cells.map((c) => c.textContent));
    const out = run(['bounds', '7.209.22']);
    assert.deepEqual(bounds, lastFields(out.lines[0], 5).slice(0, 4));
    const family = await page.textContent('#sheet-family');
    assert.ok(family.includes('7.209.22.1') && family.includes('7.210.22 (N)'), family);
    const overlaps = await page.textContent('#sheet-overlaps');
    const overlap = run(['overlap', '--to-scheme', '1992', '--to-scale', '10000', '7.209.22']);
    const [first, share] = [overlap.lines[0].split('\t')[1], Number(overlap.lines[0].split('\t').at(-1))];
    assert.ok(overlaps.includes(first), overlaps);
    assert.ok(overlaps.includes(`${(100 * share).toFixed(2).replace('.', ',')} %`), overlaps);
  });

  test('a pasted list gives the expected CSV, its bad line the program\'s message', async () => {
    const text = 'X;Y\n5965251;7511601\nabc;7511601\n5800000;6500000\n';
    await page.selectOption('#list-kind', 'sheet');
    await page.selectOption('#list-scheme', '2000');
    await page.selectOption('#list-scale', '10000');
    await page.check('#list-header');
    await page.fill('#list-text', text);
    await page.click('#list-run');
    await page.waitForFunction(() => window.arkuszPage.list !== null);
    const download = page.waitForEvent('download');
    await page.click('#list-csv');
    const csv = readFileSync(await (await download).path(), 'utf8');
    const expected = toCsv(api.list(text, { kind: 'sheet', scheme: '2000', scale: 10000, from: '2000', header: true }));
    assert.equal(csv, expected);
    const out = run(['sheet', '--system', '2000', '--scale', '10000', '--header'], text);
    const rows = csv.trim().split('\n').slice(1).map((line) => line.split(','));
    assert.equal(rows[0][3], lastFields(out.lines[1], 1)[0]);
    assert.equal(rows[2][3], lastFields(out.lines[3], 1)[0]);
    const message = out.messages.get(3);
    const shown = await page.$$eval('#list-errors li', (items) => items.map((i) => i.textContent));
    assert.deepEqual(shown, [`wiersz 3: "${message.shown}": ${message.reason}`]);

    const geojson = page.waitForEvent('download');
    await page.click('#list-geojson');
    const features = JSON.parse(readFileSync(await (await geojson).path(), 'utf8')).features;
    assert.equal(features.length, 2);
    assert.equal(features[0].geometry.type, 'Polygon');
  });

  test('a dropped file is read as a pasted list', async () => {
    const text = '343.441.254.2\n343.441.254.9\n';
    await page.selectOption('#list-kind', 'bounds');
    const transfer = await page.evaluateHandle((content) => {
      const data = new DataTransfer();
      data.items.add(new File([content], 'godla.txt', { type: 'text/plain' }));
      return data;
    }, text);
    await page.dispatchEvent('#list-text', 'drop', { dataTransfer: transfer });
    await page.waitForFunction(() => window.arkuszPage.list !== null);
    const out = run(['family', '343.441.254.9']);
    const shown = await page.$$eval('#list-errors li', (items) => items.map((i) => i.textContent));
    assert.deepEqual(shown, [`wiersz 2: "343.441.254.9": ${out.messages.get(1).reason}`]);
  });

  const GRIDS = [
    { scheme: '1965', scale: '10000', views: [[52.0, 19.5, 8], [50.06, 19.94, 13]] },
    { scheme: '2000', scale: '10000', views: [[52.2, 21.0, 9], [54.35, 18.65, 13]] },
    { scheme: '1992', scale: '100000', views: [[52.0, 19.0, 7], [50.06, 19.94, 11]] },
  ];
  for (const g of GRIDS) {
    test(`the ${g.scheme} grid draws at two zoom levels`, async () => {
      const counts = [];
      for (const [k, [lat, lon, zoom]] of g.views.entries()) {
        const grid = await gridAfter(async () => {
          if (k === 0) {
            await page.selectOption('#grid-scheme', g.scheme);
            await page.selectOption('#grid-scale', g.scale);
          }
          await setView(lat, lon, zoom);
        }, zoom);
        assert.equal(grid.scheme, g.scheme);
        assert.ok(grid.features > 0, `${g.scheme} at zoom ${zoom}: ${JSON.stringify(grid)}`);
        counts.push(grid);
      }
      // The close view shows the scale asked for.
      assert.equal(counts[1].scale, Number(g.scale), JSON.stringify(counts));
      if (g.scheme === '1965') {
        const zones = await page.evaluate(() => new Set(window.arkuszPage.map.getLayers().item(3).getSource()
          .getFeatures().map((f) => f.get('zone'))).size);
        assert.ok(zones >= 1);
      }
    });
  }

  test('garbage in every field gets a Polish message and breaks nothing', async () => {
    const GARBAGE = ['', 'abc', '1e999', '--1', '52°99\'', '∞', '<script>alert(1)</script>', '9'.repeat(300), ' , '];
    for (const text of GARBAGE) {
      await page.fill('#point-a', text);
      await page.fill('#point-b', '21');
      await page.click('#point-form button');
      await page.waitForFunction(() => document.getElementById('point-error').textContent !== '' ||
        document.querySelector('#point-result table'));
      const error = await page.textContent('#point-error');
      assert.ok(error.length > 0, `point ${JSON.stringify(text)}`);

      await page.fill('#sheet-designation', text);
      await page.evaluate(() => {
        document.getElementById('sheet-error').textContent = '';
      });
      await page.click('#sheet-form button');
      await page.waitForFunction(() => document.getElementById('sheet-error').textContent !== '');
    }
    // Coordinates out of range in every system.
    for (const [system, a, b] of [['wgs84', '91', '10'], ['1992', '1e9', '1e9'], ['2000:7', '5965251', '9511601'], ['1965:3', '0', '0']]) {
      await page.selectOption('#point-system', system);
      await page.fill('#point-a', a);
      await page.fill('#point-b', b);
      await page.click('#point-form button');
      await page.waitForSelector('#point-result table');
      const text = await page.textContent('#point-result');
      assert.ok(/poza|spoza|nie leży|nie/.test(text), `${system}: ${text.slice(0, 200)}`);
    }
    await page.selectOption('#list-kind', 'transform');
    await page.click('#list-run');
    await page.waitForFunction(() => window.arkuszPage.list !== null);
    assert.equal(await page.textContent('#list-summary'), 'Wybierz układ punktów listy.');
    await page.selectOption('#list-from', 'wgs84');
    await page.evaluate(() => {
      window.arkuszPage.list = null;
    });
    await page.fill('#list-text', '\u0000\u0001 "\n;;;\n\t\t\n💥 💥\n');
    await page.click('#list-run');
    await page.waitForFunction(() => window.arkuszPage.list !== null);
    const errors = await page.$$eval('#list-errors li', (items) => items.length);
    assert.ok(errors >= 2);
  });

  test('a 100 000-line paste leaves the page responsive while the worker counts', async () => {
    const lines = [];
    for (let k = 0; k < 100000; ++k) lines.push(`${5965000 + (k % 1000) * 7.5}\t${7508000 + Math.floor(k / 1000) * 11.25}`);
    lines[500] = 'zła linia';
    await page.selectOption('#list-kind', 'sheet');
    await page.selectOption('#list-scheme', '2000');
    await page.selectOption('#list-scale', '500');
    await page.evaluate((text) => {
      document.getElementById('list-text').value = text;
    }, `${lines.join('\n')}\n`);
    await page.click('#list-run');
    // While the worker counts, the page answers and takes typing.
    assert.equal(await page.textContent('#list-summary'), 'Liczenie…');
    await page.fill('#sheet-designation', '7.209.22');
    assert.equal(await page.inputValue('#sheet-designation'), '7.209.22');
    assert.equal(await page.evaluate(() => window.arkuszPage.list), null, 'still counting');
    await page.waitForFunction(() => window.arkuszPage.list !== null, null, { timeout: 300000 });
    assert.deepEqual(await page.evaluate(() => window.arkuszPage.list), { total: 100000, bad: 1 });
    const shown = await page.$$eval('#list-result tbody tr', (rows) => rows.length);
    assert.equal(shown, 500);
  });

  test('a picture of the page', async () => {
    await page.selectOption('#grid-scheme', '1965');
    await page.selectOption('#grid-scale', '100000');
    await page.fill('#sheet-designation', 'M-34-64');
    await page.click('#sheet-form button');
    await page.waitForFunction(() => window.arkuszPage.sheet?.designation === 'M-34-64');
    await page.fill('#point-a', '50.0614');
    await page.fill('#point-b', '19.9366');
    await page.selectOption('#point-system', 'wgs84');
    await page.click('#point-form button');
    await page.waitForSelector('#point-result td.designation');
    await gridAfter(() => setView(51.9, 19.2, 6.6), 6.6);
    await page.screenshot({ path: join(webBuild, 'web.png') });
    assert.ok(existsSync(join(webBuild, 'web.png')));
  });
});
