#!/usr/bin/env node
// The time the web page takes to draw a sheet grid: in Debian's chromium
// (headless, playwright-core from web/node_modules), the built page served on
// 127.0.0.1, from the request to the worker to the features handed to
// OpenLayers (arkuszPage.grid.milliseconds), for the 2000 grid at 1:10 000
// over views of three sizes; the median of five views a little apart.
//
//   node tools/web_grid_bench.mjs [--web build-web]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const k = process.argv.indexOf('--web');
const web = resolve(k >= 0 ? process.argv[k + 1] : join(root, 'build-web'));
const { chromium } = await import(join(root, 'web', 'node_modules', 'playwright-core', 'index.mjs'));
const { serve } = await import(join(root, 'web', 'test', 'server.mjs'));

const server = await serve(join(web, 'page'));
const browser = await chromium.launch({ executablePath: process.env.ARKUSZ_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox'] });
const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
await page.goto(server.url);
await page.waitForFunction(() => window.arkuszPage?.ready === true);
await page.selectOption('#grid-scheme', '2000');
await page.selectOption('#grid-scale', '10000');

const R = 6378137;
const mercator = (lat, lon) => [(R * lon * Math.PI) / 180, R * Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360))];
console.log('| widok (Warszawa, powiększenie) | arkuszy 1:10 000 | ms (mediana z 5) |');
console.log('| --- | ---: | ---: |');
for (const zoom of [11, 10, 9]) {
  const runs = [];
  for (let n = 0; n < 5; ++n) {
    await page.evaluate(() => {
      window.arkuszPage.grid = null;
    });
    await page.evaluate(([center, z]) => {
      const view = window.arkuszPage.map.getView();
      view.setCenter(center);
      view.setZoom(z);
    }, [mercator(52.23 + 0.01 * n, 21.01), zoom]);
    await page.waitForFunction((z) => window.arkuszPage.grid?.zoom === z, zoom);
    runs.push(await page.evaluate(() => window.arkuszPage.grid));
  }
  runs.sort((a, b) => a.milliseconds - b.milliseconds);
  const median = runs[2];
  console.log(`| ${zoom} | ${median.count} | ${median.milliseconds.toFixed(0)} |`);
}
await browser.close();
await server.close();
