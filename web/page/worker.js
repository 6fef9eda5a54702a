// The page's worker: the WebAssembly module and every question put to it, so
// that a long list or a dense grid never stops the page.
import createArkusz from './arkusz.mjs';
import { Arkusz, toCsv, toGeoJson } from '../src/api.js';

// Rows of a list sent back to be shown; the whole list stays here for the
// downloads.
const SHOWN_ROWS = 500;
// The most sheets of a scheme's coarsest scale drawn at once.
const COARSEST_LIMIT = 2500;

let api;
let lastList = null;
const ready = createArkusz().then((module) => {
  api = new Arkusz(module);
});

const handlers = {
  start: () => ({ schemes: api.schemes, systems: api.systems, zoneAreas: api.m.zoneAreas() }),
  point: (system, first, second) => {
    const read = api.readPoint(system, first, second);
    if (read.error) return read;
    return api.point(system, ...read.point);
  },
  sheet: (designation) => {
    const found = api.sheet(designation);
    if (found.error) return found;
    for (const group of found.overlaps) {
      for (const item of group.overlaps ?? []) {
        item.outline = api.m.outline(item.designation, 'wgs84').outline;
      }
    }
    return found;
  },
  // The grid of the view at the scale asked, or the next coarser one where the
  // view holds more than `limit` sheets (at the coarsest scale, up to
  // COARSEST_LIMIT; beyond that none, and `more`).
  grid: (scheme, scale, box, limit) => {
    const scales = api.schemes.find((s) => s.name === scheme).scales;
    let k = scales.indexOf(scale);
    for (; k >= 0; --k) {
      const found = api.grid(scheme, scales[k], box, k === 0 ? COARSEST_LIMIT : limit);
      if (found.error) return found;
      if (!found.more || k === 0) return { ...found, scale: scales[k], asked: scale };
    }
    return { error: `nieznana skala 1:${scale}` };
  },
  list: (text, task) => {
    const list = api.list(text, task);
    lastList = list.error ? null : { list, task, text };
    if (list.error) return list;
    const bad = list.rows.filter((row) => row.error);
    return {
      columns: list.columns,
      total: list.rows.length,
      badCount: bad.length,
      rows: list.rows.slice(0, SHOWN_ROWS),
      bad: bad.slice(0, SHOWN_ROWS).map((row) => row.message),
      points: list.rows.filter((row) => row.point).slice(0, SHOWN_ROWS).map((row) => row.point),
    };
  },
  csv: () => (lastList ? toCsv(lastList.list) : ''),
  geojson: () => {
    if (!lastList) return '';
    // Outlines are drawn only for the download.
    const list = api.list(lastList.text, { ...lastList.task, geometry: true });
    return toGeoJson(list);
  },
};

self.onmessage = async ({ data }) => {
  await ready;
  let result;
  try {
    result = handlers[data.type](...data.args);
  } catch (error) {
    result = { error: `błąd wewnętrzny strony: ${error.message ?? error}` };
  }
  self.postMessage({ id: data.id, result });
};
