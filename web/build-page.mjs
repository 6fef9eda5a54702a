// Builds the page into a folder (argument 1) from the WebAssembly module of a
// build (argument 2, its wasm/ folder): OpenLayers bundled by esbuild, the
// worker, the module, Poland's border from world-atlas, and the licences.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { build } from 'esbuild';
import { feature } from 'topojson-client';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, '..', 'build-web', 'page'));
const wasm = resolve(process.argv[3] ?? join(out, '..', 'wasm'));
const modules = join(here, 'node_modules');
mkdirSync(out, { recursive: true });

const common = { bundle: true, format: 'esm', target: 'es2022', minify: true, sourcemap: false, logLevel: 'warning' };
await build({ ...common, entryPoints: [join(here, 'page', 'main.js')], outfile: join(out, 'main.js') });
// The worker imports the module as it lies beside it.
await build({ ...common, entryPoints: [join(here, 'page', 'worker.js')], outfile: join(out, 'worker.js'), external: ['./arkusz.mjs'] });

for (const name of ['index.html', 'style.css']) copyFileSync(join(here, 'page', name), join(out, name));
copyFileSync(join(modules, 'ol', 'ol.css'), join(out, 'ol.css'));
for (const name of ['arkusz.mjs', 'arkusz.wasm']) copyFileSync(join(wasm, name), join(out, name));

// Poland (ISO 3166 numeric 616) from Natural Earth's 1:10 000 000 countries.
const atlas = JSON.parse(readFileSync(join(modules, 'world-atlas', 'countries-10m.json'), 'utf8'));
const countries = feature(atlas, atlas.objects.countries);
const poland = countries.features.filter((f) => f.id === '616');
if (poland.length !== 1) throw new Error('world-atlas: no Poland (616)');
writeFileSync(join(out, 'poland.geojson'), JSON.stringify({ type: 'FeatureCollection', features: poland }));

const licences = [
  ['world-atlas (granica Polski; dane Natural Earth, domena publiczna)', join(modules, 'world-atlas', 'LICENSE')],
  ['OpenLayers', join(modules, 'ol', 'LICENSE.md')],
];
writeFileSync(join(out, 'LICENSES.txt'), licences
  .map(([name, path]) => `== ${name} ==\n${readFileSync(path, 'utf8')}`)
  .join('\n'));
console.log(`strona: ${out}`);
