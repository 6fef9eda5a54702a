#!/usr/bin/env node
// The web page's WebAssembly module under Node against the native program,
// measured in the same run on the same points: designations of the sheets of
// N points and transformations of N points (default 1 000 000).
//
//   node tools/web_bench.mjs [--points N] [--program build/cli/arkusz] [--web build-web]
//
// The program reads and writes text files on one thread (--threads 1) and on
// every core; the module takes arrays (Float64Array in, arrays out), so its
// figure is of the computation alone, without reading or writing text.
// Each figure is the best of three runs (one, for a run over 30 s).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const k = process.argv.indexOf(`--${name}`);
  return k >= 0 ? process.argv[k + 1] : fallback;
};
const count = Number(option('points', 1000000));
const program = resolve(option('program', join(root, 'build', 'cli', 'arkusz')));
const web = resolve(option('web', join(root, 'build-web')));
const RUNS = 3;

const { default: createArkusz } = await import(join(web, 'wasm', 'arkusz.mjs'));
const m = await createArkusz({ wasmBinary: readFileSync(join(web, 'wasm', 'arkusz.wasm')) });

// Points over Poland in WGS84 degrees, and their images in the 2000 system's
// zone 7 as the module gives them (the designations' input).
const lat = new Float64Array(count);
const lon = new Float64Array(count);
let seed = 12345;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
for (let k = 0; k < count; ++k) {
  lat[k] = 49.2 + 5.5 * random();
  lon[k] = 19.6 + 3.2 * random();
}
const plane = m.transformMany('wgs84', '2000:7', lat, lon, 'double');
const X = Float64Array.from(plane.a);
const Y = Float64Array.from(plane.b);

const folder = mkdtempSync(join(tmpdir(), 'arkusz-web-bench-'));
const write = (name, a, b, digits) => {
  const lines = new Array(count);
  for (let k = 0; k < count; ++k) lines[k] = `${a[k].toFixed(digits)}\t${b[k].toFixed(digits)}`;
  const path = join(folder, name);
  writeFileSync(path, `${lines.join('\n')}\n`);
  return path;
};
const geodeticFile = write('wgs84.txt', lat, lon, 9);
const planeFile = write('2000.txt', X, Y, 3);

function best(run) {
  let fastest = Infinity;
  for (let k = 0; k < RUNS; ++k) {
    // A run over half a minute is not repeated.
    if (fastest > 30 && k > 0) break;
    const start = process.hrtime.bigint();
    run();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return fastest;
}

function native(args, input, threads) {
  return best(() => {
    const threadOption = threads ? ['--threads', String(threads)] : [];
    const result = spawnSync(program, [...args, '-i', input, '-o', join(folder, 'out.txt'), ...threadOption]);
    // Status 1: some points have no result (the same in both), still timed.
    if (result.status !== 0 && result.status !== 1) {
      throw new Error(`${program} ${args.join(' ')}: ${String(result.stderr).slice(0, 300)}`);
    }
  });
}

const tasks = [
  {
    what: `godła 2000 1:1000 punktów układu 2000:7`,
    native: ['sheet', '--system', '2000', '--scale', '1000'],
    input: planeFile,
    wasm: () => m.designationMany('2000', 1000, '', X, Y),
  },
  {
    what: `godła 1965 1:10 000 punktów WGS84 (strefa z obszarów użytkowania)`,
    native: ['sheet', '--system', '1965', '--scale', '10000', '--from', 'wgs84'],
    input: geodeticFile,
    wasm: () => m.designationMany('1965', 10000, 'wgs84', lat, lon),
  },
  {
    what: 'wgs84 → 1992, silnik extended',
    native: ['transform', '--from', 'wgs84', '--to', '1992'],
    input: geodeticFile,
    wasm: () => m.transformMany('wgs84', '1992', lat, lon, 'extended'),
  },
  {
    what: 'wgs84 → 1992, silnik double',
    native: ['transform', '--from', 'wgs84', '--to', '1992', '--engine', 'double'],
    input: geodeticFile,
    wasm: () => m.transformMany('wgs84', '1992', lat, lon, 'double'),
  },
  {
    what: '2000:7 → 1942-6:21, silnik extended',
    native: ['transform', '--from', '2000:7', '--to', '1942-6:21'],
    input: planeFile,
    wasm: () => m.transformMany('2000:7', '1942-6:21', X, Y, 'extended'),
  },
  {
    what: '2000:7 → 1942-6:21, silnik double',
    native: ['transform', '--from', '2000:7', '--to', '1942-6:21', '--engine', 'double'],
    input: planeFile,
    wasm: () => m.transformMany('2000:7', '1942-6:21', X, Y, 'double'),
  },
];

console.log(`punktów: ${count.toLocaleString('pl-PL')}; najlepszy z ${RUNS} przebiegów (z jednego ponad 30 s), sekundy`);
console.log('| zadanie | WebAssembly (Node) | program, 1 wątek | program, wszystkie rdzenie | WebAssembly / program 1 wątek |');
console.log('| --- | ---: | ---: | ---: | ---: |');
for (const task of tasks) {
  const wasm = best(task.wasm);
  const one = native(task.native, task.input, 1);
  const all = native(task.native, task.input, null);
  console.log(`| ${task.what} | ${wasm.toFixed(2)} | ${one.toFixed(2)} | ${all.toFixed(2)} | ${(wasm / one).toFixed(1)} × |`);
}
rmSync(folder, { recursive: true, force: true });
