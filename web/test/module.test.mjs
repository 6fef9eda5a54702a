// The WebAssembly module against the command-line program, run on the same
// points and designations in this test: the sheets of points in each scheme
// and scale, bounds, outlines' families and overlaps, the 1965 zone, points
// in every system, lists read by the program's conventions, and the refusals
// with the program's own texts.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { Arkusz, toCsv, toGeoJson } from '../src/api.js';
import { lastFields, loadModule, program, programExists, run } from './helpers.mjs';

let m;
let api;
before(async () => {
  assert.ok(programExists(), `no program at ${program} (ARKUSZ_PROGRAM)`);
  m = await loadModule();
  api = new Arkusz(m);
});

// Points in WGS84 degrees: across Poland, by the 2000 zones' edges, near the
// 1965 zones' borders, and outside (abroad, off the earth's range).
const WGS84_POINTS = [
  [52.2297, 21.0122], [50.0614, 19.9366], [54.352, 18.6466], [53.4285, 14.5528],
  [51.1079, 17.0385], [53.1325, 23.1688], [49.7838, 22.7677], [49.2992, 19.9496],
  [54.6, 18.8], [54.1, 22.93], [50.04, 21.99], [52.0, 16.5], [52.0, 19.5], [51.5, 22.5],
  [50.3, 18.9], [49.0, 24.2], [45.0, 10.0], [60.0, 30.0], [0, 0], [91, 10], [52.2, -181],
];

// Points in the schemes' own planes (X northing, Y easting).
const OWN_PLANE_POINTS = {
  1965: [[5965251, 3511601], [5716924.1, 4568753.6], [5500000, 4500000], [5300000, 5500000],
    [5800000, 7400000], [0, 0], [5965250, 3511600], [4650000, 3600000]],
  2000: [[5965251, 7511601], [5800000, 6500000], [5500000, 5500000], [5500000, 9500000],
    [5999999.5, 8499999.5], [5965000, 7508000], [6100000, 7700000]],
  1992: [[486000, 637000], [500000, 500000], [700000, 400000], [0, 0], [350000, 800000]],
};

const SCALES = {
  1965: [100000, 50000, 25000, 10000, 5000, 2000, 1000, 500],
  2000: [10000, 5000, 2000, 1000, 500],
  1992: [1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2500, 1250],
};

const asInput = (points) => points.map(([a, b]) => `${a}\t${b}`).join('\n') + '\n';

// Compares one web answer with the program's line: the designation, or the
// same reason for the same refusal.
function assertSameSheet(found, programLine, message, what) {
  const expected = lastFields(programLine, 1)[0];
  if (expected === '') {
    assert.ok(message, `${what}: the program gives neither a sheet nor a message`);
    assert.equal(found.error, message.reason, what);
  } else {
    assert.equal(found.designation, expected, what);
  }
}

describe('sheet of a point', () => {
  for (const scheme of ['1965', '2000', '1992']) {
    for (const scale of SCALES[scheme]) {
      test(`${scheme} 1:${scale}, points of WGS84`, () => {
        const out = run(['sheet', '--system', scheme, '--scale', String(scale), '--from', 'wgs84'],
          asInput(WGS84_POINTS));
        WGS84_POINTS.forEach(([a, b], k) => {
          assertSameSheet(m.designation(scheme, scale, 0, 'wgs84', a, b), out.lines[k],
            out.messages.get(k + 1), `${a} ${b}`);
        });
      });
      test(`${scheme} 1:${scale}, points of the scheme's plane`, () => {
        const points = OWN_PLANE_POINTS[scheme];
        const out = run(['sheet', '--system', scheme, '--scale', String(scale)], asInput(points));
        points.forEach(([a, b], k) => {
          assertSameSheet(m.designation(scheme, scale, 0, '', a, b), out.lines[k],
            out.messages.get(k + 1), `${a} ${b}`);
        });
      });
    }
  }

  test('1965 sheets of points of other systems (1992, 2000, 1942)', () => {
    for (const from of ['1992', '2000:7', '1942-6:21']) {
      const points = WGS84_POINTS.slice(0, 12).map(([a, b]) => {
        const p = m.transform('wgs84', from, a, b, NaN);
        return p.error ? [0, 0] : [p.a, p.b];
      });
      const out = run(['sheet', '--scale', '10000', '--from', from, '--precision', '17'],
        asInput(points));
      points.forEach(([a, b], k) => {
        assertSameSheet(m.designation('1965', 10000, 0, from, a, b), out.lines[k],
          out.messages.get(k + 1), `${from} ${a} ${b}`);
      });
    }
  });

  test('every scheme and scale at once gives the single answers', () => {
    const all = api.designationsOfPoint('wgs84', 52.2297, 21.0122);
    assert.equal(all.length, SCALES[1965].length + SCALES[2000].length + SCALES[1992].length);
    for (const item of all) {
      assert.deepEqual(item.designation,
        m.designation(item.scheme, item.scale, 0, 'wgs84', 52.2297, 21.0122).designation);
    }
  });

  test('a zone given to the 1965 scheme, as --zone', () => {
    for (const zone of [1, 2, 3, 4, 5]) {
      const out = run(['sheet', '--scale', '25000', '--zone', String(zone), '--from', 'wgs84'],
        asInput(WGS84_POINTS));
      WGS84_POINTS.forEach(([a, b], k) => {
        assertSameSheet(m.designation('1965', 25000, zone, 'wgs84', a, b), out.lines[k],
          out.messages.get(k + 1), `zone ${zone}: ${a} ${b}`);
      });
    }
  });
});

describe('refusals of a request, in the program\'s words', () => {
  const cases = [
    { what: 'a scale the scheme lacks', args: ['--scale', '300'], call: ['1965', 300, 0, ''] },
    { what: 'a 2000 scale the scheme lacks', args: ['--system', '2000', '--scale', '25000'], call: ['2000', 25000, 0, ''] },
    { what: 'an unknown system', args: ['--scale', '500', '--from', 'mars'], call: ['1965', 500, 0, 'mars'] },
    { what: 'a retired 1942 name', args: ['--scale', '500', '--from', '1942:18'], call: ['1965', 500, 0, '1942:18'] },
    { what: 'a zone given to the 2000 scheme', args: ['--system', '2000', '--scale', '500', '--zone', '3'], call: ['2000', 500, 3, ''] },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const out = run(['sheet', ...c.args], '5965251 3511601\n');
      assert.equal(out.status, 2);
      const found = m.designation(...c.call, 5965251, 3511601);
      assert.ok(found.error, 'the module refuses too');
      assert.ok(out.stderr.includes(found.error), `${out.stderr} / ${found.error}`);
    });
  }
});

describe('bounds, family and overlap of a designation', () => {
  const GOOD = ['343.441.254.2', '343.441.254', '263.344.223', '8.999.1', '7.209.22', '7.209.22.23.3.2',
    '6.197.14', '7.209.22.23.3', 'N-34-130-D-d-2-3-2', 'M-34', 'N-33-A', 'N-34-130', 'M-33-45-D-c-1-3-1-2',
    'N-34-130-D-d-2'];
  test('bounds as arkusz bounds gives them', () => {
    const out = run(['bounds'], GOOD.join('\n') + '\n');
    GOOD.forEach((designation, k) => {
      const found = api.m.bounds(designation);
      assert.ok(!found.error, `${designation}: ${found.error}`);
      const precision = found.scheme === '1992' ? 9 : 3;
      const expected = lastFields(out.lines[k], 5);
      const got = [...found.bounds.map((v) => api.format(v, precision)), String(found.scale)];
      assert.deepEqual(got, expected, designation);
    });
  });

  // Refusals as the sheet layer gives them (arkusz family, outline).
  const BAD = ['343.441.254.9', '7.209.22.23.3.9', 'N-34-999', '343.441.254.2.1', 'N-34-130-E',
    'Z-99', '0.1', '1.1', '8.100.4.4.1.1', '1965.1'];
  test('refusals of designations as arkusz family gives them', () => {
    for (const designation of BAD) {
      const out = run(['family', designation]);
      const message = out.messages.get(1);
      const found = m.family(designation);
      assert.ok(found.error, `${designation} refused`);
      if (message.reason.startsWith('nie rozpoznano układu godła')) {
        assert.match(found.error, /^nie rozpoznano układu godła/, designation);
      } else {
        assert.equal(found.error, message.reason, designation);
      }
      assert.equal(m.bounds(designation).error, found.error, `${designation}: bounds as family`);
      assert.equal(m.outline(designation, 'wgs84').error, found.error, `${designation}: outline`);
    }
  });

  test('family as arkusz family lists it', () => {
    for (const designation of ['7.209.22', '343.441.254', '8.999.1', 'N-34-130-D', '263.344.223.4', '7.209.22.23.3']) {
      const out = run(['family', designation]);
      const expected = out.lines.map((line) => line.split('\t').slice(1, 3).join(' '));
      const found = m.family(designation);
      assert.ok(!found.error, `${designation}: ${found.error}`);
      const got = [`arkusz ${found.designation}`];
      if (found.parent) got.push(`rodzic ${found.parent.designation}`);
      for (const child of found.children) got.push(`dziecko ${child.designation}`);
      for (const n of found.neighbours) got.push(`sąsiad ${n.direction} ${n.designation}`);
      assert.deepEqual([...got].sort(), [...expected].sort(), designation);
    }
  });

  const OVERLAPS = [
    ['343.441.254', '2000', 10000], ['7.209.22', '1965', 10000], ['7.209.22', '1992', 10000],
    ['N-34-130-D', '2000', 10000], ['N-34-130-D', '1965', 25000], ['263.344', '1992', 25000],
    ['6.197.14', '1992', 10000],
  ];
  for (const [designation, scheme, scale] of OVERLAPS) {
    test(`overlap of ${designation} with 1:${scale} sheets of ${scheme}`, () => {
      const out = run(['overlap', '--to-scheme', scheme, '--to-scale', String(scale), designation]);
      assert.equal(out.status, 0, out.stderr);
      const expected = out.lines.map((line) => {
        const fields = line.split('\t');
        return `${fields[1]} ${fields.at(-1)}`;
      });
      const found = m.overlap(designation, scheme, scale, 0.001);
      assert.ok(!found.error, found.error);
      const got = found.overlaps.map((o) => `${o.designation} ${o.share.toFixed(6)}`);
      assert.deepEqual(got, expected);
    });
  }
});

describe('grids of a view as arkusz grid gives them', () => {
  // Boxes off the grid lines, in each scheme's own system.
  const GRIDS = [
    { scheme: '2000', zone: 7, scale: 10000, box: [5965100, 7508100, 5974900, 7523900] },
    { scheme: '2000', zone: 6, scale: 2000, box: [5905100, 6436100, 5909900, 6443900] },
    { scheme: '1965', zone: 3, scale: 5000, box: [5965100, 3504100, 5969900, 3511900], system: '1965:3' },
    { scheme: '1965', zone: 1, scale: 25000, box: [5600100, 4600100, 5619900, 4639900], system: '1965:1' },
    { scheme: '1992', zone: 0, scale: 25000, box: [52.01, 20.81, 52.39, 21.29] },
    { scheme: '1992', zone: 0, scale: 1000000, box: [49.1, 14.2, 54.8, 24.1] },
  ];
  for (const g of GRIDS) {
    test(`${g.scheme} 1:${g.scale} over ${g.box.join(',')}`, () => {
      const args = ['grid', '--scheme', g.scheme, '--scale', String(g.scale), '--bbox', g.box.join(',')];
      if (g.system) args.push('--bbox-system', g.system, '--zone', String(g.zone));
      const out = run(args);
      assert.equal(out.status, 0, out.stderr);
      const expected = out.lines.map((line) => line.split('\t')[0]).sort();
      const found = m.gridSheets(g.scheme, g.zone, g.scale, ...g.box, 5000, 4);
      assert.ok(!found.error, found.error);
      assert.equal(found.more, false);
      assert.deepEqual(found.sheets.map((s) => s.designation).sort(), expected);
      for (const sheet of found.sheets) assert.equal(sheet.outline.length, 17);
    });
  }

  test('a view holding more sheets than asked gives none and says so', () => {
    const found = m.gridSheets('2000', 7, 500, 5900000, 7400000, 6000000, 7600000, 1000, 4);
    assert.equal(found.more, true);
    assert.equal(found.sheets.length, 0);
  });
});

describe('points between systems', () => {
  const TARGETS = ['wgs84', 'krasovsky', '1992', '2000', '2000:5', '2000:6', '2000:7', '2000:8',
    '1965:1', '1965:2', '1965:3', '1965:4', '1965:5', '1942-6:15', '1942-6:21', '1942-3:15',
    '1942-3:18', '1942-3:21', '1942-3:24', 'local'];
  const geodetic = (s) => s === 'wgs84' || s === 'krasovsky';

  function assertSameTransform(from, to, points) {
    const out = run(['transform', '--from', from, '--to', to, '--precision', geodetic(to) ? '9' : '3'],
      asInput(points));
    points.forEach(([a, b], k) => {
      const found = m.transform(from, to, a, b, NaN);
      const message = out.messages.get(k + 1);
      if (message) {
        // The program may add how its options give a result anyway.
        assert.ok(found.error && (message.reason === found.error || message.reason.startsWith(`${found.error}; `)),
          `${from} -> ${to}: ${a} ${b}: ${found.error} / ${message.reason}`);
      } else {
        const precision = geodetic(to) ? 9 : 3;
        assert.ok(!found.error, `${from} -> ${to}: ${a} ${b}: ${found.error}`);
        // The values replaced in place (a geodetic target appends its height).
        assert.equal(`${api.format(found.a, precision)}\t${api.format(found.b, precision)}`,
          out.lines[k].split('\t').slice(0, 2).join('\t'), `${from} -> ${to}: ${a} ${b}`);
      }
    });
  }

  for (const to of TARGETS) {
    test(`wgs84 -> ${to}`, () => assertSameTransform('wgs84', to, WGS84_POINTS));
  }
  for (const from of TARGETS.filter((s) => s !== 'wgs84' && s !== '2000')) {
    test(`${from} -> wgs84 and -> 1992`, () => {
      // The program's own images of the points, full precision, go back.
      const there = run(['transform', '--from', 'wgs84', '--to', from, '--precision', '17'],
        asInput(WGS84_POINTS));
      const points = there.lines
        .map((line) => line.split('\t').slice(0, 2).map(Number))
        .filter(([a, b]) => Number.isFinite(a) && Number.isFinite(b) && !(a === 0 && b === 0));
      points.push([5500000, 4500000], [0, 0], [1e9, -1e9]);
      assertSameTransform(from, 'wgs84', points);
      assertSameTransform(from, '1992', points);
    });
  }

  test('many points at once, in either engine, as arkusz transform --engine gives them', () => {
    const lat = WGS84_POINTS.map(([a]) => a);
    const lon = WGS84_POINTS.map(([, b]) => b);
    for (const [engine, to] of [['extended', '1965:2'], ['double', '1965:2'], ['double', '2000:7'], ['double', 'local']]) {
      const out = run(['transform', '--from', 'wgs84', '--to', to, '--engine', engine], asInput(WGS84_POINTS));
      const found = m.transformMany('wgs84', to, lat, lon, engine);
      WGS84_POINTS.forEach(([a, b], k) => {
        const message = out.messages.get(k + 1);
        if (message) {
          assert.notEqual(found.status[k], 0, `${engine} ${to}: ${a} ${b}`);
        } else {
          assert.equal(`${api.format(found.a[k], 3)}\t${api.format(found.b[k], 3)}`,
            out.lines[k].split('\t').slice(0, 2).join('\t'), `${engine} ${to}: ${a} ${b}`);
        }
      });
    }
    assert.match(m.transformMany('wgs84', '1992', [52], [21], 'quad').error, /^nieznany silnik/);
  });

  test('the 1965 zone of a point as arkusz zone gives it', () => {
    const out = run(['zone', '--from', 'wgs84'], asInput(WGS84_POINTS));
    WGS84_POINTS.forEach(([a, b], k) => {
      const found = m.zone1965('wgs84', a, b);
      const [zone, alternative] = lastFields(out.lines[k], 2);
      assert.equal(found.zone === 0 ? '' : String(found.zone), zone, `${a} ${b}`);
      assert.equal(found.alternative === 0 ? '' : String(found.alternative), alternative, `${a} ${b}`);
    });
  });
});

describe('lists read by the program\'s line conventions', () => {
  const LISTS = [
    {
      what: 'a header, ";" and a decimal comma',
      args: ['--header', '--decimal', ','],
      task: { header: true, decimal: ',' },
      text: '# punkty z terenu\nnr;X;Y\n1;5965251,5;7511601,5\n2;5800000;6500000\n3;59652x;7511601\n\n4;5500000;9500000\n',
    },
    {
      what: 'blanks, quotes and bad lines',
      args: [],
      task: {},
      text: '5965251 7511601\r\nabc 1\n5965251\n"5965251 7511601\n1e400 5\nnan 7511601\n5965251.5 7511601,5\n"5965251" "7511601"\n\t5800000\t6500000\t\n',
    },
    {
      what: 'commas, tabs after a comment',
      args: [],
      task: {},
      text: '#\n5965251,7511601,extra\n5800000,6500000\n,\n',
    },
  ];
  for (const list of LISTS) {
    test(list.what, () => {
      const out = run(['sheet', '--system', '2000', '--scale', '10000', ...list.args], list.text);
      const found = api.list(list.text, { kind: 'sheet', scheme: '2000', scale: 10000, from: '2000', ...list.task });
      assert.ok(!found.error, found.error);
      // Every data line of the program's output has its row.
      const rowsByLine = new Map(found.rows.map((row) => [row.line, row]));
      for (const [line, message] of out.messages) {
        const row = rowsByLine.get(line);
        assert.ok(row, `line ${line} has a row`);
        assert.equal(row.error, message.reason, `line ${line}`);
        assert.equal(row.text, message.shown, `line ${line}`);
        assert.equal(row.message, `wiersz ${line}: "${message.shown}": ${message.reason}`);
      }
      const textLines = list.text.split(/\r?\n/);
      for (const row of found.rows.filter((r) => !r.error)) {
        assert.ok(!out.messages.has(row.line), `line ${row.line} is good in the program too`);
        const programLine = out.lines[row.line - 1];
        assert.equal(lastFields(programLine, 1)[0], row.results[0], `line ${row.line}: ${textLines[row.line - 1]}`);
      }
      assert.equal(found.rows.filter((r) => r.error).length, out.messages.size);
    });
  }

  test('a list of designations gives the bounds of arkusz bounds, a CSV and a GeoJSON', () => {
    const text = '343.441.254.2\n7.209.22\nN-34-130-D-d-2-3-2\n343.441.254.9\n';
    const out = run(['bounds'], text);
    const found = api.list(text, { kind: 'bounds', geometry: true });
    assert.deepEqual(found.rows.slice(0, 3).map((r) => r.results.slice(1)),
      out.lines.slice(0, 3).map((l) => lastFields(l, 5)));
    const csv = toCsv(found).split('\n');
    assert.equal(csv[0], 'wiersz,wejście,godło,Xmin,Ymin,Xmax,Ymax,skala,błąd');
    assert.equal(csv[1], '1,343.441.254.2,343.441.254.2,5965250.000,3511600.000,5965500.000,3512000.000,500,');
    assert.equal(csv[4], '4,343.441.254.9,,,,,,,"złe godło ""343.441.254.9"" w układzie 1965"');
    const geojson = JSON.parse(toGeoJson(found));
    assert.equal(geojson.features.length, 3);
    assert.equal(geojson.features[0].geometry.type, 'Polygon');
    assert.equal(geojson.features[2].properties.godło, 'N-34-130-D-d-2-3-2');
  });

  test('a list of points into another system as arkusz transform gives it', () => {
    const text = 'lat lon\n52.2297 21.0122\n50°3\'41"N 19°56\'12"E\n91 10\n';
    const out = run(['transform', '--from', 'wgs84', '--to', '1992', '--header'], text);
    const found = api.list(text, { kind: 'transform', from: 'wgs84', to: '1992', header: true });
    assert.deepEqual(found.rows[0].results, lastFields(out.lines[1], 2));
    assert.deepEqual(found.rows[1].results, lastFields(out.lines[2], 2));
    assert.equal(found.rows[2].error, out.messages.get(4).reason);
    assert.equal(toCsv(found).split('\n')[0], 'wiersz,a,b,X,Y,błąd');
  });

  test('a header without known names is refused as the program refuses it', () => {
    const out = run(['sheet', '--system', '2000', '--scale', '10000', '--header'], 'a;b\n1;2\n');
    assert.equal(out.status, 2);
    const found = api.list('a;b\n1;2\n', { kind: 'sheet', scheme: '2000', scale: 10000, from: '2000', header: true });
    assert.ok(found.error);
    assert.ok(out.stderr.includes(found.error), `${out.stderr} / ${found.error}`);
  });
});

describe('garbage never breaks the module', () => {
  const GARBAGE = ['', ' ', 'x', '-', '.', '1e999', 'NaN', '∞', '\u0000', 'ąę', '"', '9'.repeat(400),
    '343.441.254.2'.repeat(50), 'N-34-130-D-d-2-3-2-1-1-1', '🙂', '1.2.3.4.5.6.7.8'];
  test('designations, systems, numbers and lists', () => {
    for (const text of GARBAGE) {
      for (const call of [() => m.bounds(text), () => m.outline(text, 'wgs84'), () => m.family(text),
        () => m.overlap(text, '2000', 10000, 0.001), () => m.transform(text, 'wgs84', 1, 2, NaN),
        () => m.designation(text, 500, 0, '', 1, 2), () => m.readNumber(text, true, '.'),
        () => m.zone1965(text || '?', 1, 2)]) {
        const found = call();
        assert.equal(typeof found.error, 'string', JSON.stringify(text));
        assert.ok(found.error.length > 0);
      }
      const list = api.list(text, { kind: 'sheet', scheme: '1965', scale: 500, from: 'wgs84' });
      assert.ok(Array.isArray(list.rows));
    }
  });

  test('numbers beyond range and not numbers', () => {
    for (const [a, b] of [[NaN, 1], [Infinity, 1], [1e308, 1e308], [-Infinity, 0]]) {
      assert.ok(m.transform('1992', 'wgs84', a, b, NaN).error);
      assert.ok(m.designation('1965', 500, 0, '', a, b).error);
      assert.ok(m.designation('1992', 10000, 0, 'wgs84', a, b).error);
      const all = m.allDesignations('wgs84', a, b);
      assert.ok(all.every((item) => item.error));
    }
  });
});
