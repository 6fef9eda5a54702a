// The page: an OpenLayers map with Poland, the 1965 zones' areas and the
// sheet grid of the view, and the panels for a point, a sheet and a list.
// Every answer comes from the worker (worker.js), which runs the WebAssembly
// module; this file only asks and draws.
import Feature from 'ol/Feature.js';
import OlMap from 'ol/Map.js';
import View from 'ol/View.js';
import GeoJSON from 'ol/format/GeoJSON.js';
import Point from 'ol/geom/Point.js';
import Polygon from 'ol/geom/Polygon.js';
import TileLayer from 'ol/layer/Tile.js';
import VectorLayer from 'ol/layer/Vector.js';
import { fromLonLat, toLonLat, transformExtent } from 'ol/proj.js';
import OSM from 'ol/source/OSM.js';
import VectorSource from 'ol/source/Vector.js';
import { Circle, Fill, Stroke, Style, Text } from 'ol/style.js';

// ---------------------------------------------------------------- worker

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
let nextId = 1;
const waiting = new Map();
worker.onmessage = ({ data }) => {
  const resolve = waiting.get(data.id);
  waiting.delete(data.id);
  resolve?.(data.result);
};
function ask(type, ...args) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    worker.postMessage({ id, type, args });
  });
}

const $ = (id) => document.getElementById(id);
const status = (text) => {
  $('status').textContent = text;
};

// ---------------------------------------------------------------- map

const ZONE_COLOURS = { 1: '#d62728', 2: '#1f77b4', 3: '#2ca02c', 4: '#9467bd', 5: '#e377c2',
  6: '#8c564b', 7: '#17becf', 8: '#bcbd22' };
const SHEET_1992_COLOUR = '#444';

const ringToMap = (ring) => [ring.map(([lat, lon]) => fromLonLat([lon, lat]))];

const osm = new TileLayer({ source: new OSM(), visible: false });
const borderSource = new VectorSource();
const zonesSource = new VectorSource();
const gridSource = new VectorSource();
const selectionSource = new VectorSource();

const borderLayer = new VectorLayer({
  source: borderSource,
  style: new Style({ stroke: new Stroke({ color: '#000', width: 2 }), fill: new Fill({ color: 'rgba(255,255,240,0.6)' }) }),
});
const zonesLayer = new VectorLayer({
  source: zonesSource,
  style: (feature) => {
    const colour = ZONE_COLOURS[feature.get('zone')];
    return new Style({
      stroke: new Stroke({ color: colour, width: 1.5, lineDash: [8, 6] }),
      fill: new Fill({ color: `${colour}14` }),
      text: new Text({ text: `strefa ${feature.get('zone')} (1965)`, fill: new Fill({ color: colour }), font: 'bold 12px "DejaVu Sans", sans-serif', overflow: true }),
    });
  },
});
let labelGrid = true;
const gridLayer = new VectorLayer({
  source: gridSource,
  style: (feature) => {
    const colour = feature.get('scheme') === '1992' ? SHEET_1992_COLOUR : ZONE_COLOURS[feature.get('zone')];
    return new Style({
      stroke: new Stroke({ color: colour, width: 1 }),
      text: labelGrid ? new Text({ text: feature.get('designation'), fill: new Fill({ color: colour }), font: '11px "DejaVu Sans", sans-serif' }) : undefined,
    });
  },
});
const selectionLayer = new VectorLayer({
  source: selectionSource,
  style: (feature) => {
    if (feature.get('kind') === 'point') {
      return new Style({ image: new Circle({ radius: 6, fill: new Fill({ color: '#e00' }), stroke: new Stroke({ color: '#fff', width: 2 }) }) });
    }
    if (feature.get('kind') === 'overlap') {
      return new Style({ stroke: new Stroke({ color: '#06c', width: 1.5, lineDash: [4, 4] }) });
    }
    return new Style({ stroke: new Stroke({ color: '#e00', width: 3 }), fill: new Fill({ color: 'rgba(255,0,0,0.08)' }),
      text: new Text({ text: feature.get('designation'), fill: new Fill({ color: '#a00' }), font: 'bold 13px "DejaVu Sans", sans-serif' }) });
  },
});

const map = new OlMap({
  target: 'map',
  layers: [osm, borderLayer, zonesLayer, gridLayer, selectionLayer],
  view: new View({ center: fromLonLat([19.4, 52.0]), zoom: 6 }),
});

// ---------------------------------------------------------------- grid

let schemes = [];
let gridRequest = 0;

function fillScales(select, scheme, preferred) {
  const found = schemes.find((s) => s.name === scheme);
  select.replaceChildren(...(found ? found.scales : []).map((scale) => new Option(scale.toLocaleString('pl-PL'), scale)));
  if (found?.scales.includes(preferred)) select.value = String(preferred);
}

async function drawGrid() {
  const scheme = $('grid-scheme').value;
  const request = ++gridRequest;
  if (!scheme) {
    gridSource.clear();
    $('grid-note').textContent = '';
    window.arkuszPage.grid = { scheme: '', count: 0 };
    return;
  }
  const scale = Number($('grid-scale').value);
  const [west, south, east, north] = transformExtent(map.getView().calculateExtent(map.getSize()), 'EPSG:3857', 'EPSG:4326');
  // Only what lies near Poland is asked for.
  const box = [Math.max(south, 47), Math.max(west, 12), Math.min(north, 56.5), Math.min(east, 26)];
  if (box[0] >= box[2] || box[1] >= box[3]) {
    gridSource.clear();
    $('grid-note').textContent = 'Widok poza obszarem arkuszy.';
    window.arkuszPage.grid = { scheme, scale, count: 0 };
    return;
  }
  const started = performance.now();
  const zoom = map.getView().getZoom();
  const found = await ask('grid', scheme, scale, box, 600);
  if (request !== gridRequest) return;
  if (found.error) {
    $('grid-note').textContent = found.error;
    return;
  }
  labelGrid = found.sheets.length <= 250;
  gridSource.clear();
  gridSource.addFeatures(found.sheets.map((sheet) => new Feature({
    geometry: new Polygon(ringToMap(sheet.outline)),
    designation: sheet.designation,
    scheme: sheet.scheme,
    zone: sheet.zone,
  })));
  const shown = `1:${found.scale.toLocaleString('pl-PL')}`;
  $('grid-note').textContent = found.more
    ? `Za dużo arkuszy ${scheme} w widoku nawet w skali ${shown}; przybliż mapę.`
    : found.scale === found.asked
    ? `Arkusze ${scheme} ${shown} w widoku: ${found.sheets.length}.`
    : `Za dużo arkuszy 1:${found.asked.toLocaleString('pl-PL')} w widoku: pokazano ${shown} (${found.sheets.length}); przybliż mapę.`;
  window.arkuszPage.grid = { scheme, zoom, scale: found.scale, asked: found.asked, count: found.sheets.length,
    milliseconds: performance.now() - started };
}

// ---------------------------------------------------------------- tables

function cell(text, className) {
  const td = document.createElement('td');
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  status('Skopiowano.');
}

function copyButton(text) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'copy';
  button.textContent = 'kopiuj';
  button.title = 'Kopiuj do schowka';
  button.addEventListener('click', () => copyText(text));
  const td = document.createElement('td');
  td.append(button);
  return td;
}

function table(headers, rows) {
  const t = document.createElement('table');
  const head = t.createTHead().insertRow();
  for (const h of headers) {
    const th = document.createElement('th');
    th.textContent = h;
    head.append(th);
  }
  const body = t.createTBody();
  for (const row of rows) body.append(row);
  return t;
}

function row(...cells) {
  const tr = document.createElement('tr');
  tr.append(...cells);
  return tr;
}

// ---------------------------------------------------------------- point

let systems = [];
const isGeodetic = (name) => systems.find((s) => s.name === name)?.geodetic;

function updatePointLabels() {
  const geodetic = isGeodetic($('point-system').value);
  $('point-a-label').textContent = geodetic ? 'szerokość' : 'X';
  $('point-b-label').textContent = geodetic ? 'długość' : 'Y';
}

async function showPoint() {
  const system = $('point-system').value;
  const found = await ask('point', system, $('point-a').value, $('point-b').value);
  $('point-error').textContent = found.error ?? '';
  $('point-result').replaceChildren();
  selectionSource.getFeatures().filter((f) => f.get('kind') === 'point').forEach((f) => selectionSource.removeFeature(f));
  if (found.error) return;
  if (found.wgs84) {
    selectionSource.addFeature(new Feature({ geometry: new Point(fromLonLat([found.wgs84[1], found.wgs84[0]])), kind: 'point' }));
  }
  const designationRows = found.designations.map((item) => row(
    cell(item.scheme === '1965' && item.zone ? `1965 (strefa ${item.zone})` : item.scheme),
    cell(`1:${item.scale.toLocaleString('pl-PL')}`),
    item.error ? cell(item.error, 'error') : cell(item.designation, 'num designation'),
    item.error ? cell('') : copyButton(item.designation),
  ));
  const systemRows = found.systems.map((item) => row(
    cell(item.system),
    item.error ? cell(item.error, 'error') : cell(item.text, 'num'),
    item.error ? cell('') : copyButton(item.text),
  ));
  const all = [
    ...found.designations.filter((d) => !d.error).map((d) => `${d.scheme}\t1:${d.scale}\t${d.designation}`),
    ...found.systems.filter((s) => !s.error).map((s) => `${s.system}\t${s.text}`),
  ].join('\n');
  const copyAll = document.createElement('button');
  copyAll.type = 'button';
  copyAll.textContent = 'Kopiuj wszystko';
  copyAll.addEventListener('click', () => copyText(all));
  const notes = [];
  if (found.zone1965?.alternative) {
    notes.push(`Punkt leży w obszarach użytkowania dwóch stref układu 1965: ${found.zone1965.zone} i ${found.zone1965.alternative}; godła 1965 podano w strefie ${found.zone1965.zone} (bliższy początek).`);
  }
  const note = document.createElement('p');
  note.className = 'note';
  note.textContent = notes.join(' ');
  $('point-result').append(
    table(['układ', 'skala', 'godło', ''], designationRows),
    note,
    table(['układ', 'współrzędne', ''], systemRows),
    copyAll,
  );
}

// ---------------------------------------------------------------- sheet

function sheetLink(designation) {
  const a = document.createElement('a');
  a.href = '#';
  a.textContent = designation;
  a.addEventListener('click', (event) => {
    event.preventDefault();
    $('sheet-designation').value = designation;
    showSheet();
  });
  return a;
}

function boundsText(sheet) {
  const digits = sheet.scheme === '1992' ? 9 : 3;
  return sheet.bounds.map((v) => v.toFixed(digits)).join(' ');
}

async function showSheet() {
  const found = await ask('sheet', $('sheet-designation').value);
  $('sheet-error').textContent = found.error ?? '';
  $('sheet-result').replaceChildren();
  selectionSource.getFeatures().filter((f) => f.get('kind') !== 'point').forEach((f) => selectionSource.removeFeature(f));
  if (found.error) return;
  const outline = new Feature({ geometry: new Polygon(ringToMap(found.outline)), kind: 'sheet', designation: found.designation });
  selectionSource.addFeature(outline);
  map.getView().fit(outline.getGeometry().getExtent(), { padding: [60, 60, 60, 60], maxZoom: 17, duration: 0 });
  window.arkuszPage.sheet = { designation: found.designation, vertices: found.outline.length };

  const names = found.scheme === '1992' ? ['południe', 'zachód', 'północ', 'wschód'] : ['Xmin', 'Ymin', 'Xmax', 'Ymax'];
  const info = document.createElement('p');
  info.textContent = `Układ ${found.scheme}${found.zone ? `, strefa ${found.zone}` : ''}, skala 1:${found.scale.toLocaleString('pl-PL')}`;
  const bounds = table(names, [row(...found.bounds.map((v) => cell(v.toFixed(found.scheme === '1992' ? 9 : 3), 'num')))]);
  bounds.id = 'sheet-bounds';

  const family = document.createElement('div');
  family.id = 'sheet-family';
  const familyLine = (label, sheets) => {
    if (!sheets.length) return;
    const p = document.createElement('p');
    p.append(`${label}: `);
    sheets.forEach((sheet, k) => {
      if (k) p.append(', ');
      p.append(sheetLink(sheet.designation));
      if (sheet.direction) p.append(` (${sheet.direction})`);
    });
    family.append(p);
  };
  familyLine('nadrzędny', found.family.parent ? [found.family.parent] : []);
  familyLine('podrzędne', found.family.children ?? []);
  familyLine('sąsiednie', found.family.neighbours ?? []);

  const overlaps = document.createElement('div');
  overlaps.id = 'sheet-overlaps';
  for (const group of found.overlaps) {
    const h = document.createElement('h3');
    h.textContent = `Arkusze układu ${group.scheme} 1:${group.scale.toLocaleString('pl-PL')} pokrywające arkusz`;
    overlaps.append(h);
    if (group.error) {
      const p = document.createElement('p');
      p.className = 'error';
      p.textContent = group.error;
      overlaps.append(p);
      continue;
    }
    overlaps.append(table(['godło', 'udział'], group.overlaps.map((item) => {
      if (item.outline) {
        selectionSource.addFeature(new Feature({ geometry: new Polygon(ringToMap(item.outline)), kind: 'overlap' }));
      }
      const link = document.createElement('td');
      link.append(sheetLink(item.designation));
      return row(link, cell(`${(100 * item.share).toFixed(2).replace('.', ',')} %`, 'num'));
    })));
  }
  $('sheet-result').append(info, bounds, family, overlaps);
}

// ---------------------------------------------------------------- list

function updateListFields() {
  const kind = $('list-kind').value;
  $('list-from-label').hidden = kind === 'bounds';
  $('list-to-label').hidden = kind !== 'transform';
  $('list-scheme-label').hidden = kind !== 'sheet';
  $('list-scale-label').hidden = kind !== 'sheet';
}

async function runList() {
  const kind = $('list-kind').value;
  const task = {
    kind,
    from: $('list-from').value,
    to: $('list-to').value,
    scheme: $('list-scheme').value,
    scale: Number($('list-scale').value),
    decimal: $('list-decimal').value,
    header: $('list-header').checked,
  };
  if (kind === 'transform' && !task.from) {
    $('list-summary').textContent = 'Wybierz układ punktów listy.';
    window.arkuszPage.list = { error: $('list-summary').textContent };
    return;
  }
  $('list-summary').textContent = 'Liczenie…';
  $('list-csv').disabled = true;
  $('list-geojson').disabled = true;
  window.arkuszPage.list = null;
  const found = await ask('list', $('list-text').value, task);
  $('list-result').replaceChildren();
  $('list-errors').replaceChildren();
  if (found.error) {
    $('list-summary').textContent = found.error;
    window.arkuszPage.list = { error: found.error };
    return;
  }
  $('list-summary').textContent = `Wierszy danych: ${found.total}, błędnych: ${found.badCount}.` +
    (found.total > found.rows.length ? ` Pokazano pierwsze ${found.rows.length}; całość w pobranym pliku.` : '');
  if (found.bad.length) {
    const list = document.createElement('ul');
    list.className = 'error scroll';
    for (const message of found.bad) {
      const li = document.createElement('li');
      li.textContent = message;
      list.append(li);
    }
    $('list-errors').append(list);
  }
  const rows = found.rows.map((r) => row(
    cell(String(r.line)),
    cell(r.input.join(' '), 'num'),
    ...(r.error ? [cell(r.error, 'error')] : r.results.map((v) => cell(v, 'num'))),
  ));
  const wrap = document.createElement('div');
  wrap.className = 'scroll';
  wrap.append(table(['wiersz', 'dane', ...found.columns], rows));
  $('list-result').append(wrap);
  $('list-csv').disabled = false;
  $('list-geojson').disabled = false;
  window.arkuszPage.list = { total: found.total, bad: found.badCount };
}

function download(name, type, text) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// ---------------------------------------------------------------- start

window.arkuszPage = { map, grid: null, sheet: null, list: null, ask };

async function start() {
  const started = await ask('start');
  schemes = started.schemes;
  systems = started.systems.filter((s) => !s.geocentric);
  for (const id of ['point-system', 'list-from', 'list-to']) {
    $(id).replaceChildren(...systems.map((s) => new Option(s.epsg ? `${s.name} (EPSG:${s.epsg})` : s.name, s.name)));
  }
  // Points of a list for designations are by default in the scheme's own plane.
  $('list-from').prepend(new Option('płaski układu arkuszy (X, Y)', ''));
  $('list-from').value = '';
  $('list-to').value = 'wgs84';
  fillScales($('grid-scale'), $('grid-scheme').value, 10000);
  fillScales($('list-scale'), $('list-scheme').value, 10000);
  updatePointLabels();
  updateListFields();

  zonesSource.addFeatures(started.zoneAreas.map(({ zone, box: [south, west, north, east] }) => new Feature({
    geometry: new Polygon(ringToMap([[south, west], [south, east], [north, east], [north, west], [south, west]])),
    zone,
  })));
  try {
    const border = await (await fetch('poland.geojson')).json();
    borderSource.addFeatures(new GeoJSON().readFeatures(border, { featureProjection: 'EPSG:3857' }));
  } catch {
    status('Nie udało się wczytać granicy Polski.');
  }

  map.on('moveend', drawGrid);
  map.on('singleclick', (event) => {
    const [lon, lat] = toLonLat(event.coordinate);
    $('point-system').value = 'wgs84';
    updatePointLabels();
    $('point-a').value = lat.toFixed(9);
    $('point-b').value = lon.toFixed(9);
    showPoint();
  });
  $('grid-scheme').addEventListener('change', () => {
    fillScales($('grid-scale'), $('grid-scheme').value, Number($('grid-scale').value));
    drawGrid();
  });
  $('grid-scale').addEventListener('change', drawGrid);
  $('osm').addEventListener('change', () => osm.setVisible($('osm').checked));
  $('point-system').addEventListener('change', updatePointLabels);
  $('point-form').addEventListener('submit', (event) => {
    event.preventDefault();
    showPoint();
  });
  $('sheet-form').addEventListener('submit', (event) => {
    event.preventDefault();
    showSheet();
  });
  $('list-kind').addEventListener('change', updateListFields);
  $('list-scheme').addEventListener('change', () => fillScales($('list-scale'), $('list-scheme').value, Number($('list-scale').value)));
  $('list-run').addEventListener('click', runList);
  $('list-csv').addEventListener('click', async () => download('arkusz.csv', 'text/csv', await ask('csv')));
  $('list-geojson').addEventListener('click', async () => download('arkusz.geojson', 'application/geo+json', await ask('geojson')));
  const area = $('list-text');
  area.addEventListener('dragover', (event) => {
    event.preventDefault();
    area.classList.add('drop');
  });
  area.addEventListener('dragleave', () => area.classList.remove('drop'));
  area.addEventListener('drop', async (event) => {
    event.preventDefault();
    area.classList.remove('drop');
    const file = event.dataTransfer.files[0];
    if (file) {
      area.value = await file.text();
      runList();
    }
  });
  await drawGrid();
  status('Gotowe: kliknij mapę, wpisz współrzędne, godło albo wklej listę.');
  window.arkuszPage.ready = true;
}

start();
