// The page's questions over the WebAssembly module (arkusz.mjs): every answer
// comes from the operations layer; this file only loops, names and formats.
// Used by the page's worker and by the Node tests alike.

// The systems a point is shown in, in the order of the page's table.
export const POINT_SYSTEMS = [
  'wgs84', '1992', '2000', '1965:1', '1965:2', '1965:3', '1965:4', '1965:5',
  '1942-6:15', '1942-6:21', '1942-3:15', '1942-3:18', '1942-3:21', '1942-3:24',
];

export const SCHEME_NAMES = ['1965', '2000', '1992'];

// Digits the program writes: 3 for metres, 9 for degrees.
export const METRES_PRECISION = 3;
export const DEGREES_PRECISION = 9;

function isGeodetic(system) {
  return system === 'wgs84' || system === 'krasovsky' || system === '4326' || system === '4179' ||
    /^epsg:(4326|4179)$/i.test(system);
}

export function precisionOf(system) {
  return isGeodetic(system) ? DEGREES_PRECISION : METRES_PRECISION;
}

export class Arkusz {
  constructor(module) {
    this.m = module;
    this.schemes = module.schemes();
    this.systems = module.systems();
  }

  format(value, precision, decimal = '.') {
    return this.m.formatNumber(value, precision, decimal);
  }

  // A coordinate typed by a person: an angle (degrees, D°M'S") for a
  // geodetic system, a number otherwise; "," or "." as the decimal mark.
  readCoordinate(text, geodetic) {
    const trimmed = String(text).trim();
    const decimal = /^[-+]?\d+,\d*$/.test(trimmed) || /^[-+]?\d*,\d+(e[-+]?\d+)?$/i.test(trimmed) ? ',' : '.';
    return this.m.readNumber(trimmed, geodetic, decimal);
  }

  // A point typed in a system: { point: [a, b] } or { error }.
  readPoint(system, first, second) {
    const geodetic = isGeodetic(system);
    const a = this.readCoordinate(first, geodetic);
    if (a.error) return { error: a.error };
    const b = this.readCoordinate(second, geodetic);
    if (b.error) return { error: b.error };
    return { point: [a.value, b.value] };
  }

  // The sheets of every scheme and scale holding a point of `system`.
  designationsOfPoint(system, a, b) {
    return this.m.allDesignations(system, a, b);
  }

  // The point in every system of POINT_SYSTEMS, formatted as the program
  // writes it (or the reason there is none).
  pointInSystems(system, a, b) {
    return POINT_SYSTEMS.map((to) => {
      const out = this.m.transform(system, to, a, b, NaN);
      if (out.error) return { system: to, error: out.error };
      const precision = precisionOf(to);
      return {
        system: out.system,
        a: out.a,
        b: out.b,
        text: `${this.format(out.a, precision)} ${this.format(out.b, precision)}`,
      };
    });
  }

  // Everything the page shows of a point.
  point(system, a, b) {
    const designations = this.designationsOfPoint(system, a, b);
    if (designations.error) return { error: designations.error };
    const wgs84 = this.m.transform(system, 'wgs84', a, b, NaN);
    return {
      designations,
      systems: this.pointInSystems(system, a, b),
      zone1965: this.m.zone1965(system, a, b),
      wgs84: wgs84.error ? null : [wgs84.a, wgs84.b],
    };
  }

  // Everything the page shows of a sheet: bounds, outline (WGS84), family,
  // and the sheets of the other schemes overlapping it at the nearest scale.
  sheet(designation) {
    const outline = this.m.outline(designation, 'wgs84');
    if (outline.error) return { error: outline.error };
    const family = this.m.family(designation);
    const overlaps = [];
    for (const scheme of this.schemes) {
      if (scheme.name === outline.scheme) continue;
      const scale = nearestScale(scheme.scales, outline.scale);
      const found = this.m.overlap(outline.designation, scheme.name, scale, 0.001);
      overlaps.push({ ...found, scheme: scheme.name, scale });
    }
    return { ...outline, family, overlaps };
  }

  // The sheets of a scheme and scale meeting a box of WGS84 degrees (south,
  // west, north, east), each with its WGS84 outline for drawing (each edge in
  // `segments` parts); at most `limit` sheets, none and `more` when the view
  // holds more.
  grid(scheme, scale, box, limit = 600, segments = 8) {
    const [south, west, north, east] = box;
    const sheets = [];
    let more = false;
    if (scheme === '1992') {
      const found = this.m.gridSheets('1992', 0, scale, south, west, north, east, limit, segments);
      if (found.error) return found;
      return { sheets: found.sheets, more: found.more };
    }
    const zones = scheme === '1965' ? [1, 2, 3, 4, 5] : [5, 6, 7, 8];
    for (const zone of zones) {
      const system = `${scheme}:${zone}`;
      // A 1965 zone's grid is drawn over its area of use (beyond it the
      // refinement refuses points), a little widened.
      const zoneBox = scheme === '1965' ? this.zoneBox(zone, box) : box;
      if (!zoneBox) continue;
      const planeBox = this.boxIn(system, zoneBox);
      if (!planeBox) continue;
      const found = this.m.gridSheets(scheme, zone, scale, ...planeBox, limit - sheets.length, segments);
      if (found.error) return found;
      for (const sheet of found.sheets) {
        if (scheme === '1965' || this.inStrip2000(sheet)) sheets.push(sheet);
      }
      if (found.more || sheets.length > limit) return { sheets: [], more: true };
    }
    return { sheets, more };
  }

  // The part of a WGS84 box within a 1965 zone's area of use widened by
  // 0.2°, null when none.
  zoneBox(zone, [south, west, north, east]) {
    this.zoneAreas ??= this.m.zoneAreas();
    const [s, w, n, e] = this.zoneAreas[zone - 1].box;
    const margin = 0.2;
    const out = [Math.max(south, s - margin), Math.max(west, w - margin), Math.min(north, n + margin), Math.min(east, e + margin)];
    return out[0] < out[2] && out[1] < out[3] ? out : null;
  }

  // A 2000 sheet is drawn in its zone's strip only (its centre's longitude
  // within 1.5° of the zone's meridian).
  inStrip2000(sheet) {
    const meridian = 3 * sheet.zone;
    const ring = sheet.outline;
    let sum = 0;
    for (let k = 0; k + 1 < ring.length; ++k) sum += ring[k][1];
    const centre = sum / (ring.length - 1);
    return Math.abs(centre - meridian) <= 1.5;
  }

  // The box of a plane system that holds a WGS84 box (sampled on its edges);
  // null where no point of it converts.
  boxIn(system, [south, west, north, east]) {
    const steps = 8;
    const lat = [];
    const lon = [];
    for (let i = 0; i <= steps; ++i) {
      for (let j = 0; j <= steps; ++j) {
        if (i !== 0 && i !== steps && j !== 0 && j !== steps) continue;
        lat.push(south + ((north - south) * i) / steps);
        lon.push(west + ((east - west) * j) / steps);
      }
    }
    const out = this.m.transformMany('wgs84', system, lat, lon, 'double');
    if (out.error) return null;
    let aMin = Infinity, bMin = Infinity, aMax = -Infinity, bMax = -Infinity;
    for (let k = 0; k < out.a.length; ++k) {
      if (out.status[k] !== 0 && out.status[k] !== 13) continue;
      aMin = Math.min(aMin, out.a[k]);
      aMax = Math.max(aMax, out.a[k]);
      bMin = Math.min(bMin, out.b[k]);
      bMax = Math.max(bMax, out.b[k]);
    }
    return aMin <= aMax ? [aMin, bMin, aMax, bMax] : null;
  }

  // A pasted or dropped list, read by the program's conventions and worked
  // as the program would: `task` 'sheet' (points of `from` to designations of
  // `scheme` and `scale`), 'transform' (points of `from` into `to`) or
  // 'bounds' (designations to bounds). Rows in input order: good ones with
  // their results, bad ones with the program's message; with `geometry` the
  // sheets' WGS84 outlines too (for GeoJSON).
  list(text, task) {
    const values = task.kind === 'bounds' ? 1 : 2;
    const read = this.m.readList(text, values, Boolean(task.header), task.decimal ?? '.');
    if (read.error) return { error: read.error, rows: [] };
    const rows = [];
    const geodetic = isGeodetic(task.from ?? '');
    for (const line of read.lines) {
      const row = { line: line.line, input: line.values ?? [], text: line.text, geometry: task.geometry };
      if (line.error) {
        row.error = line.error;
      } else if (task.kind === 'bounds') {
        this.boundsRow(row, line.values[0]);
      } else {
        const a = this.m.readNumber(line.values[0], geodetic, task.decimal ?? '.');
        const b = a.error ? a : this.m.readNumber(line.values[1], geodetic, task.decimal ?? '.');
        if (b.error) {
          row.error = b.error;
        } else if (task.kind === 'sheet') {
          this.sheetRow(row, task, a.value, b.value);
        } else {
          this.transformRow(row, task, a.value, b.value);
        }
      }
      if (row.error) row.message = `wiersz ${row.line}: "${line.text}": ${row.error}`;
      delete row.geometry;
      rows.push(row);
    }
    return { rows, columns: resultColumns(task) };
  }

  boundsRow(row, designation) {
    const found = this.m.bounds(designation);
    if (found.error) {
      row.error = found.error;
      return;
    }
    const precision = found.scheme === '1992' ? DEGREES_PRECISION : METRES_PRECISION;
    row.results = [
      found.designation,
      ...found.bounds.map((v) => this.format(v, precision)),
      String(found.scale),
    ];
    if (row.geometry) row.ring = this.m.outline(found.designation, 'wgs84').outline;
  }

  sheetRow(row, task, a, b) {
    // The scheme's own plane: no system, or the scheme's own name.
    const from = !task.from || task.from === task.scheme ? '' : task.from;
    const found = this.m.designation(task.scheme, Number(task.scale), 0, from, a, b);
    if (found.error) {
      row.error = found.error;
      return;
    }
    row.results = [found.designation];
    if (!row.geometry) return;
    const outline = this.m.outline(found.designation, 'wgs84');
    if (!outline.error) row.ring = outline.outline;
  }

  transformRow(row, task, a, b) {
    const out = this.m.transform(task.from, task.to, a, b, NaN);
    if (out.error) {
      row.error = out.error;
      return;
    }
    const precision = precisionOf(task.to);
    row.results = [this.format(out.a, precision), this.format(out.b, precision)];
    const wgs84 = this.m.transform(task.to, 'wgs84', out.a, out.b, NaN);
    if (!wgs84.error) row.point = [wgs84.a, wgs84.b];
  }
}

function nearestScale(scales, scale) {
  let best = scales[0];
  for (const s of scales) {
    if (Math.abs(Math.log(s / scale)) < Math.abs(Math.log(best / scale))) best = s;
  }
  return best;
}

function resultColumns(task) {
  if (task.kind === 'bounds') return ['godło', 'Xmin', 'Ymin', 'Xmax', 'Ymax', 'skala'];
  if (task.kind === 'sheet') return ['godło'];
  return isGeodetic(task.to) ? ['szerokość', 'długość'] : ['X', 'Y'];
}

// ---------------------------------------------------------------- downloads

function csvField(text) {
  const value = String(text ?? '');
  return /[",\n\r]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

// The rows as CSV (comma-separated, "." as the decimal mark): the line
// number, the values read, the results, and the message of a bad line.
export function toCsv(list) {
  const valueNames = list.columns[0] === 'godło' && list.columns.length > 1 ? ['wejście'] : ['a', 'b'];
  const header = ['wiersz', ...valueNames, ...list.columns, 'błąd'];
  const lines = [header.map(csvField).join(',')];
  for (const row of list.rows) {
    const input = valueNames.map((_, k) => row.input[k] ?? '');
    const results = list.columns.map((_, k) => (row.results ? row.results[k] : ''));
    lines.push([row.line, ...input, ...results, row.error ?? ''].map(csvField).join(','));
  }
  return `${lines.join('\n')}\n`;
}

// The good rows as a GeoJSON FeatureCollection in WGS84 (longitude, latitude):
// a sheet's outline as a polygon, a transformed point as a point.
export function toGeoJson(list) {
  const features = [];
  for (const row of list.rows) {
    if (!row.results) continue;
    const properties = { wiersz: row.line };
    list.columns.forEach((name, k) => {
      properties[name] = row.results[k];
    });
    let geometry = null;
    if (row.ring) geometry = { type: 'Polygon', coordinates: [row.ring.map(([lat, lon]) => [lon, lat])] };
    else if (row.point) geometry = { type: 'Point', coordinates: [row.point[1], row.point[0]] };
    features.push({ type: 'Feature', properties, geometry });
  }
  return JSON.stringify({ type: 'FeatureCollection', features });
}
