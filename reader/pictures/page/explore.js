// explore.js: the script of the page tarquellon-read --html writes. It draws
// the run's timeline and its map of free regions by address from the data
// the reader put in the page, and answers pointing, zooming and clicks.
// Plain script, no library: the page must open with nothing fetched.
(function () {
  'use strict';

  const data = JSON.parse(document.getElementById('run-data').textContent);
  const MIB = 1048576;

  // Colours; the legends in the page name each of them.
  const FREE = '#1a9850';
  const LARGEST = '#006837';
  const USED = '#d9d9d9';
  const NOT_WHOLE = '#d73027';
  const BEYOND = '#bdbdbd';  // the hatch past a row's top
  const ROOM = '#08519c';
  const TOTAL = '#969696';
  const THRESHOLD = '#d73027';
  const FORECAST = '#7b3294';

  // --- Sizes and addresses, written as the reader writes them ---------

  // MiB to three decimals, an exact half to the even, as the report's own
  // "%.3f" of a size that a double holds exactly.
  function mebibytes(bytes) {
    if (bytes > (1n << 53n)) return (Number(bytes) / MIB).toFixed(3);
    const scaled = bytes * 1000n;
    let thousandths = scaled >> 20n;
    const rest = scaled & ((1n << 20n) - 1n);
    const half = 1n << 19n;
    if (rest > half || (rest === half && (thousandths & 1n) === 1n)) {
      thousandths += 1n;
    }
    const digits = thousandths.toString().padStart(4, '0');
    return digits.slice(0, -3) + '.' + digits.slice(-3);
  }

  // A size as the reader writes it for a person, with its unit: MiB below
  // 10000 MiB, GiB below 1 TiB, TiB above, to four digits, half up.
  function personSize(bytes) {
    const unit = bytes < 10000n * 1048576n ? 20n : bytes < (1n << 40n) ? 30n : 40n;
    const name = unit === 20n ? ' MiB' : unit === 30n ? ' GiB' : ' TiB';
    const size = 1n << unit;
    const scaled = function (power) {
      return bytes / size * power + (bytes % size * power + size / 2n) / size;
    };
    let decimals = 2;
    let shown = scaled(100n);
    if (shown >= 10000n) {
      decimals = 1;
      shown = scaled(10n);
      if (shown >= 10000n) {
        decimals = 0;
        shown = scaled(1n);
      }
    }
    if (decimals === 0) return shown.toString() + name;
    const digits = shown.toString().padStart(decimals + 1, '0');
    return digits.slice(0, -decimals) + '.' + digits.slice(-decimals) + name;
  }

  function addressText(address) {
    return '0x' + address.toString(16).toUpperCase().padStart(8, '0');
  }

  // Each row's spans as BigInt pairs; the JSON holds them as hex text, as
  // a double cannot hold every 64-bit address.
  function pairs(texts) {
    const spans = [];
    for (let i = 0; i + 1 < texts.length; i += 2) {
      spans.push({ start: BigInt(texts[i]), end: BigInt(texts[i + 1]) });
    }
    return spans;
  }
  const rows = data.map.rows.map(function (row) {
    return {
      report: row.report,
      first: row.first,
      count: row.count,
      label: row.label,
      time: row.time,
      timeInLabel: row.timeInLabel,
      whole: row.whole,
      joined: row.joined,
      counts: row.counts,
      largest: row.largest ? pairs(row.largest)[0] : null,
      spans: pairs(row.spans),
      before: row.before ? pairs(row.before) : null,
    };
  });

  // --- The address scale ----------------------------------------------

  // Where an address lies across the map, from 0 to 1: linear up to the
  // process's top where every region lies below 4 GiB; else, as the
  // reader's picture does, by stretches between the ends of the regions,
  // each as wide as the logarithm of its length, so that a region shows
  // however small it is against 2^64.
  const top = data.map.top ? BigInt(data.map.top) : null;
  const stops = [];
  const stopAt = [];
  if (top === null) {
    const seen = new Set(['0']);
    stops.push(0n);
    for (const row of rows) {
      for (const span of row.spans) {
        for (const end of [span.start, span.end]) {
          if (!seen.has(end.toString())) {
            seen.add(end.toString());
            stops.push(end);
          }
        }
      }
    }
    stops.sort(function (a, b) { return a < b ? -1 : a > b ? 1 : 0; });
    let sum = 0;
    const weights = [];
    for (let i = 1; i < stops.length; ++i) {
      weights.push(1 + Math.log2(Number(stops[i] - stops[i - 1])));
      sum += weights[weights.length - 1];
    }
    let at = 0;
    stopAt.push(0);
    for (const weight of weights) {
      at += weight / sum;
      stopAt.push(at);
    }
  }

  function unitOf(address) {
    if (top !== null) return Number(address) / Number(top);
    if (stops.length < 2) return 0;
    let low = 0;
    let high = stops.length - 1;
    if (address <= stops[0]) return 0;
    if (address >= stops[high]) return 1;
    while (high - low > 1) {
      const middle = (low + high) >> 1;
      if (stops[middle] <= address) low = middle; else high = middle;
    }
    const part = Number(address - stops[low]) / Number(stops[high] - stops[low]);
    return stopAt[low] + part * (stopAt[high] - stopAt[low]);
  }

  // The address at a place across the map, for the axis of a linear scale.
  function addressAt(unit) {
    if (top !== null) {
      return BigInt(Math.round(Math.min(1, Math.max(0, unit)) * Number(top)));
    }
    let i = 1;
    while (i < stopAt.length - 1 && stopAt[i] < unit) ++i;
    const part = (unit - stopAt[i - 1]) / (stopAt[i] - stopAt[i - 1] || 1);
    return stops[i - 1] +
        BigInt(Math.round(part * Number(stops[i] - stops[i - 1])));
  }

  // --- The map --------------------------------------------------------

  const map = document.getElementById('map');
  const mapContext = map.getContext('2d');
  const axis = document.getElementById('map-axis');
  const wholeButton = document.getElementById('whole-space');
  const LEFT = 190;  // room for the rows' labels
  const WIDTH = map.width - LEFT - 10;
  const rowHeight = Math.max(3, Math.min(16, Math.floor(560 / Math.max(1, rows.length))));
  map.height = Math.max(1, rows.length) * rowHeight;

  // The part of the scale in view, from 0 to 1.
  let view = { from: 0, to: 1 };

  // On the scale that is not linear the rows may be of processes of other
  // tops: a row's own space ends at the highest address its report lists,
  // rounded up to 2, 3 or 4 GiB where it is at most 4 GiB, as a 32-bit
  // process's top is. What lies above is unknown: used, or past the top.
  function rowTop(row) {
    const highest = row.spans.length ? row.spans[row.spans.length - 1].end : 0n;
    for (const gib of [2n, 3n, 4n]) {
      if (highest <= gib << 30n) return gib << 30n;
    }
    return highest;
  }
  const highestStop = stops.length ? stops[stops.length - 1] : 0n;
  const hatched = top === null && rows.some(function (row) {
    return rowTop(row) < highestStop;
  });
  if (!hatched) document.getElementById('legend-beyond').remove();
  // The legends key only what is drawn.
  if (rows.every(function (row) { return row.whole; })) {
    document.getElementById('legend-not-whole').remove();
  }
  const beyond = (function () {
    const tile = document.createElement('canvas');
    tile.width = 6;
    tile.height = 6;
    const pen = tile.getContext('2d');
    pen.fillStyle = '#ffffff';
    pen.fillRect(0, 0, 6, 6);
    pen.strokeStyle = BEYOND;
    pen.beginPath();
    pen.moveTo(0, 6);
    pen.lineTo(6, 0);
    pen.stroke();
    return mapContext.createPattern(tile, 'repeat');
  })();

  function xOf(address) {
    return LEFT + (unitOf(address) - view.from) / (view.to - view.from) * WIDTH;
  }
  function unitAtX(x) {
    return view.from + (x - LEFT) / WIDTH * (view.to - view.from);
  }

  // A label cut at its end to fit, so that the report's number and time
  // at its start stay.
  function fitted(context, text, room) {
    if (context.measureText(text).width <= room) return text;
    const kept = Array.from(text);
    while (kept.length > 1 && context.measureText(kept.join('') + '\u2026').width > room) {
      kept.pop();
    }
    return kept.join('') + '\u2026';
  }

  function fillSpan(y, span, colour) {
    const from = Math.max(LEFT, xOf(span.start));
    const to = Math.min(LEFT + WIDTH, xOf(span.end));
    if (to < LEFT || from > LEFT + WIDTH) return;
    mapContext.fillStyle = colour;
    mapContext.fillRect(from, y, Math.max(1, to - from), rowHeight - (rowHeight >= 6 ? 1 : 0));
  }

  let selectedRow = -1;
  let mapLabels = [];  // the boxes of the rows' labels, for the page's tests
  let dragFrom = null;  // x where a drag began

  function drawMap(dragTo) {
    mapContext.fillStyle = '#ffffff';
    mapContext.fillRect(0, 0, map.width, map.height);
    mapContext.font = '10px sans-serif';
    mapContext.textAlign = 'right';
    mapContext.textBaseline = 'middle';
    let lastLabel = -Infinity;  // the bottom of the last label drawn
    mapLabels = [];
    rows.forEach(function (row, i) {
      const y = i * rowHeight;
      const height = rowHeight - (rowHeight >= 6 ? 1 : 0);
      const edge = top === null && rowTop(row) < highestStop
          ? Math.max(LEFT, Math.min(LEFT + WIDTH, xOf(rowTop(row))))
          : LEFT + WIDTH;
      mapContext.fillStyle = USED;
      mapContext.fillRect(LEFT, y, edge - LEFT, height);
      if (edge < LEFT + WIDTH) {
        mapContext.fillStyle = beyond;
        mapContext.fillRect(edge, y, LEFT + WIDTH - edge, height);
      }
      for (const span of row.spans) fillSpan(y, span, FREE);
      if (row.largest) fillSpan(y, row.largest, LARGEST);
      if (!row.whole) {
        mapContext.fillStyle = NOT_WHOLE;
        mapContext.fillRect(LEFT - 8, y, 6, rowHeight);
      }
      if (i === selectedRow) {
        mapContext.strokeStyle = '#000000';
        mapContext.strokeRect(LEFT + 0.5, y + 0.5, WIDTH - 1, rowHeight - 1);
      }
      // A label 10 pixels high stays inside the canvas, on rows fewer
      // pixels high than it, and is drawn only clear of the one above.
      const labelY = Math.max(6, Math.min(map.height - 6, y + rowHeight / 2));
      if (labelY - 6 >= lastLabel) {
        lastLabel = labelY + 6;
        mapContext.fillStyle = '#222222';
        // Cut once: the label and its room do not change as the map is
        // redrawn, at every move of a drag.
        if (row.shown === undefined) {
          row.shown = fitted(mapContext, '#' + row.report + ' ' + row.label, LEFT - 16);
        }
        mapContext.fillText(row.shown, LEFT - 12, labelY);
        const width = mapContext.measureText(row.shown).width;
        mapLabels.push({ text: row.shown, left: LEFT - 12 - width, right: LEFT - 12,
                         top: labelY - 6, bottom: labelY + 6 });
      }
    });
    if (dragFrom !== null && dragTo !== undefined) {
      mapContext.fillStyle = 'rgba(0, 0, 0, 0.2)';
      mapContext.fillRect(Math.min(dragFrom, dragTo), 0, Math.abs(dragTo - dragFrom), map.height);
    }
    drawAxis();
    const whole = view.from === 0 && view.to === 1;
    wholeButton.disabled = whole;
    // The caption tells the part in view.
    const shownPart = whole ? '' : ' Shown: ' + addressText(addressAt(view.from)) + ' to ' +
        addressText(addressAt(view.to)) + '.';
    document.getElementById('map-note').textContent =
        (top !== null ? 'Linear, 0 to ' + addressText(top) + '.'
                      : 'Not linear: each stretch between region ends is as wide as the ' +
                        'logarithm of its length.') + shownPart +
        (data.map.span > 1 ? ' Each row: the report with the lowest largest block of ' +
                             data.map.span + '.' : '') +
        (whole ? ' Drag or scroll to zoom.' : ' Drag or scroll to zoom further.');
  }

  // The addresses under the map, as text a reader can select, where they
  // do not crowd one another.
  function drawAxis() {
    axis.textContent = '';
    const ticks = [];
    if (top !== null) {
      const from = addressAt(view.from);
      const to = addressAt(view.to);
      // A power of two that gives about six ticks, 64 KiB at least.
      let step = 1n << 16n;
      while ((to - from) / step > 6n) step <<= 1n;
      for (let tick = (from + step - 1n) / step * step; tick <= to; tick += step) {
        ticks.push(tick);
      }
    } else {
      for (const stop of stops) {
        const unit = unitOf(stop);
        if (unit >= view.from && unit <= view.to) ticks.push(stop);
      }
    }
    let last = -1000;
    for (const tick of ticks) {
      const x = xOf(tick);
      if (x - last < 90) continue;
      last = x;
      const label = document.createElement('span');
      label.textContent = addressText(tick);
      label.style.left = x + 'px';
      // The last address stays inside the page, its end at the tick.
      if (x > LEFT + WIDTH - 40) label.style.transform = 'translateX(-100%)';
      axis.appendChild(label);
    }
  }

  function zoomTo(from, to) {
    from = Math.max(0, from);
    to = Math.min(1, to);
    if (to - from < 1e-12) return;
    view = { from: from, to: to };
    drawMap();
  }

  function rowAt(y) {
    const i = Math.floor(y / rowHeight);
    return i >= 0 && i < rows.length ? i : -1;
  }

  // The span of a row under x, with a pixel's slack for the narrow ones.
  function spanAt(row, x) {
    let best = null;
    for (const span of row.spans) {
      const from = xOf(span.start);
      const to = Math.max(from + 1, xOf(span.end));
      if (x >= from - 0.5 && x <= to + 0.5) best = span;
    }
    return best;
  }

  // A span's size, or, where it joins regions, how many and the largest
  // block it holds.
  function spanText(row, i) {
    const span = row.spans[i];
    const count = row.counts.length ? row.counts[i] : 1;
    if (count <= 1) return personSize(span.end - span.start);
    const holds = row.largest && row.largest.start >= span.start &&
        row.largest.end <= span.end;
    return count + ' regions, joined at this scale, across ' +
        personSize(span.end - span.start) +
        (holds ? '; the largest block inside: ' + addressText(row.largest.start) + ' to ' +
                 addressText(row.largest.end) + ', ' +
                 personSize(row.largest.end - row.largest.start) : '');
  }

  // A report's time, once: where its label tells it, the label says it as
  // the log wrote it, and the time is not written again.
  function timeText(row) {
    return row.time && !row.timeInLabel ? ', ' + row.time : '';
  }
  function rowTitle(row) {
    return 'report ' + row.report + timeText(row) + (row.label ? '\n' + row.label : '');
  }

  const tip = document.getElementById('tip');
  function showTip(event, text) {
    tip.textContent = text;
    tip.style.display = 'block';
    tip.style.left = (event.clientX + 14) + 'px';
    tip.style.top = (event.clientY + 14) + 'px';
  }

  function mapPoint(event) {
    const box = map.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  }

  map.addEventListener('mousemove', function (event) {
    const point = mapPoint(event);
    if (dragFrom !== null) {
      drawMap(point.x);
      tip.style.display = 'none';
      return;
    }
    const i = rowAt(point.y);
    if (i < 0 || point.x < LEFT || point.x > LEFT + WIDTH) {
      tip.style.display = 'none';
      return;
    }
    const row = rows[i];
    const span = spanAt(row, point.x);
    if (span === null && top === null && rowTop(row) < highestStop &&
        point.x > xOf(rowTop(row))) {
      showTip(event, 'unknown: past the report\'s top (' + addressText(rowTop(row)) +
              '), or used\n' + rowTitle(row));
      return;
    }
    if (span === null) {
      showTip(event, 'used, or free under 16 MiB, near ' +
              addressText(addressAt(unitAtX(point.x))) + '\n' + rowTitle(row));
      return;
    }
    const isLargest = row.largest && row.largest.start === span.start &&
        row.largest.end === span.end;
    showTip(event, addressText(span.start) + ' to ' + addressText(span.end) +
            '\n' + spanText(row, row.spans.indexOf(span)) +
            (isLargest ? ', the largest block' : '') + '\n' + rowTitle(row));
  });
  map.addEventListener('mouseleave', function () {
    tip.style.display = 'none';
    if (dragFrom !== null) {
      dragFrom = null;
      drawMap();
    }
  });
  map.addEventListener('mousedown', function (event) {
    dragFrom = Math.max(LEFT, Math.min(LEFT + WIDTH, mapPoint(event).x));
    event.preventDefault();
  });
  map.addEventListener('mouseup', function (event) {
    if (dragFrom === null) return;
    const point = mapPoint(event);
    const to = Math.max(LEFT, Math.min(LEFT + WIDTH, point.x));
    const from = dragFrom;
    dragFrom = null;
    if (Math.abs(to - from) > 4) {
      zoomTo(unitAtX(Math.min(from, to)), unitAtX(Math.max(from, to)));
    } else {
      const i = rowAt(point.y);
      if (i >= 0) showReport(i);
      drawMap();
    }
  });
  // Scrolling zooms about the pointer: up in, down out.
  map.addEventListener('wheel', function (event) {
    event.preventDefault();
    const at = unitAtX(Math.max(LEFT, Math.min(LEFT + WIDTH, mapPoint(event).x)));
    const factor = event.deltaY < 0 ? 0.8 : 1.25;
    const width = Math.min(1, (view.to - view.from) * factor);
    let from = at - (at - view.from) * factor;
    from = Math.max(0, Math.min(1 - width, from));
    zoomTo(from, from + width);
  }, { passive: false });
  wholeButton.addEventListener('click', function () { zoomTo(0, 1); });

  // --- One report's regions and its changes -----------------------------

  function rangeText(region) {
    return addressText(region.start) + '..' + addressText(region.end) + ' (' +
        mebibytes(region.end - region.start) + ' MiB)';
  }
  function listText(regions, first, count) {
    return regions.slice(first, first + count).map(rangeText).join(', ');
  }
  function endMoved(end, was, is, growsDownward) {
    if (was === is) return '';
    const grew = growsDownward ? is < was : is > was;
    const by = is > was ? is - was : was - is;
    return (grew ? 'grown' : 'shrunk') + ' at the ' + end + ' by ' + mebibytes(by) + ' MiB';
  }

  // What changed from before to after, in the words of the reader's
  // --changes: groups of regions that overlap, each gone, new, moved,
  // split, joined or rearranged.
  function regionChanges(before, after) {
    const changes = [];
    let i = 0;
    let j = 0;
    while (i < before.length || j < after.length) {
      const firstBefore = i;
      const firstAfter = j;
      const fromBefore = j === after.length ||
          (i < before.length && before[i].start <= after[j].start);
      let groupEnd = fromBefore ? before[i++].end : after[j++].end;
      for (let grew = true; grew;) {
        grew = false;
        if (i < before.length && before[i].start < groupEnd) {
          if (before[i].end > groupEnd) groupEnd = before[i].end;
          ++i;
          grew = true;
        }
        if (j < after.length && after[j].start < groupEnd) {
          if (after[j].end > groupEnd) groupEnd = after[j].end;
          ++j;
          grew = true;
        }
      }
      const was = i - firstBefore;
      const is = j - firstAfter;
      if (is === 0) {
        changes.push('gone: ' + listText(before, firstBefore, was));
      } else if (was === 0) {
        changes.push('new: ' + listText(after, firstAfter, is));
      } else if (was === 1 && is === 1) {
        const a = before[firstBefore];
        const b = after[firstAfter];
        if (a.start !== b.start || a.end !== b.end) {
          const atStart = endMoved('start', a.start, b.start, true);
          const atEnd = endMoved('end', a.end, b.end, false);
          changes.push(atStart + (atStart && atEnd ? ' and ' : '') + atEnd + ': ' +
                       rangeText(a) + ' -> ' + rangeText(b));
        }
      } else if (was === 1) {
        changes.push('split in ' + is + ': ' + rangeText(before[firstBefore]) + ' -> ' +
                     listText(after, firstAfter, is));
      } else if (is === 1) {
        changes.push(was + ' joined: ' + listText(before, firstBefore, was) + ' -> ' +
                     rangeText(after[firstAfter]));
      } else {
        changes.push(was + ' became ' + is + ': ' + listText(before, firstBefore, was) +
                     ' -> ' + listText(after, firstAfter, is));
      }
    }
    return changes;
  }

  function element(name, text) {
    const made = document.createElement(name);
    if (text !== undefined) made.textContent = text;
    return made;
  }

  const reportBox = document.getElementById('report');
  function showReport(i) {
    selectedRow = i;
    const row = rows[i];
    reportBox.textContent = '';
    reportBox.appendChild(element('h2', 'Report ' + row.report + timeText(row) +
        (row.whole ? '' : ' (not whole)')));
    if (row.label) reportBox.appendChild(element('pre', row.label));
    if (row.count > 1) {
      reportBox.appendChild(element('p', 'The lowest largest block of the ' + row.count +
          ' reports from report ' + row.first + '.'));
    }
    if (row.joined) {
      reportBox.appendChild(element('p', 'It listed more regions than a row keeps: ' +
          'they are joined across the narrowest gaps, and each joined span says so.'));
    }
    const table = element('table');
    table.id = 'report-regions';
    const head = element('tr');
    for (const name of ['start', 'end', 'size', '']) head.appendChild(element('th', name));
    table.appendChild(head);
    row.spans.forEach(function (span, i) {
      const line = element('tr');
      line.appendChild(element('td', addressText(span.start)));
      line.appendChild(element('td', addressText(span.end)));
      line.appendChild(element('td', spanText(row, i)));
      const isLargest = row.largest && row.largest.start === span.start &&
          row.largest.end === span.end;
      const holds = !isLargest && row.largest && row.largest.start >= span.start &&
          row.largest.end <= span.end;
      line.appendChild(element('td', isLargest ? 'largest block'
                                               : holds ? 'holds the largest block' : ''));
      table.appendChild(line);
    });
    reportBox.appendChild(table);
    reportBox.appendChild(element('h2', 'Changes since the report before'));
    const changes = element('pre');
    changes.id = 'report-changes';
    if (!row.before) {
      changes.textContent = 'none: the first report of the run';
    } else {
      const lines = regionChanges(row.before, row.spans);
      changes.textContent = lines.length ? lines.join('\n') : 'none';
    }
    reportBox.appendChild(changes);
  }

  // --- The timeline -----------------------------------------------------

  const timeline = document.getElementById('timeline');
  const line = timeline.getContext('2d');
  const points = data.timeline.points;  // [x, largest, room, total]
  const timed = data.timeline.axis === 'time';
  const sameRoom = points.every(function (point) { return point[2] === point[1]; });
  if (sameRoom) {
    document.getElementById('legend-room').lastChild.textContent =
        'room left to map: the same as the largest block (no nearer limit), drawn dashed on it';
    document.querySelector('#legend-room i').className = 'dashed';
  }
  if (!data.threshold) document.getElementById('legend-threshold').remove();
  if (!data.forecast) document.getElementById('legend-forecast').remove();
  const T_LEFT = 70;
  const T_RIGHT = timeline.width - 20;
  const T_TOP = 10;
  const T_BOTTOM = timeline.height - 34;
  const T_FLOOR = T_BOTTOM - 8;

  // The value axis: from 0, or where every value lies far above 0 (their
  // spread under a quarter of the lowest) from a round size under the
  // lowest, so that their change shows; ticks at 1, 2 or 5 times a power of
  // ten of the unit the top is written in, all written in that unit.
  function valueAxis() {
    let high = 1;
    let low = Infinity;
    for (const point of points) {
      high = Math.max(high, point[1], point[2], point[3]);
      low = Math.min(low, point[1], point[2], point[3]);
    }
    if (data.threshold) {
      high = Math.max(high, data.threshold);
      low = Math.min(low, data.threshold);
    }
    const spread = high - low;
    const fromZero = !(spread > 0 && spread * 4 < low);
    const range = fromZero ? high : spread;
    // A round step in the unit its sizes are written in.
    const unit = high < 10000 * MIB ? MIB : high < 1024 * 1024 * MIB ? 1024 * MIB
                                                                  : 1024 * 1024 * MIB;
    let step = unit === MIB ? MIB : unit / 100;
    for (let power = step, i = 0; step * 5 < range;) {
      step = [1, 2, 5][i] * power;
      if (++i === 3) {
        i = 0;
        power *= 10;
      }
    }
    const floor = fromZero ? 0 : Math.floor(low / step) * step;
    const count = Math.max(1, Math.ceil((high - floor) / step));
    // One form for every tick: the unit of the top, and the decimals the
    // step needs, so that no two read alike; 0 is 0.
    const name = unit === MIB ? ' MiB' : unit === 1024 * MIB ? ' GiB' : ' TiB';
    let decimals = 0;
    while (decimals < 3 && Math.abs(step / unit * Math.pow(10, decimals) -
                                    Math.round(step / unit * Math.pow(10, decimals))) > 1e-6) {
      ++decimals;
    }
    const ticks = [];
    for (let k = 0; k <= count; ++k) {
      const value = floor + k * step;
      ticks.push({ value: value,
                   text: value === 0 ? '0' : (value / unit).toFixed(decimals) + name });
    }
    return { floor: floor, top: floor + count * step, ticks: ticks };
  }

  // Ticks at round times: the fewest seconds of these that give at most
  // seven ticks, at whole multiples of it in the log's own clock; a date
  // at the first tick and wherever the day changes.
  function timeTicks(from, to) {
    const steps = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200,
                   10800, 21600, 43200, 86400, 172800, 604800, 2592000, 7776000,
                   31536000];
    const zone = data.timeline.zoneMinutes * 60;
    let step = steps[steps.length - 1];
    for (const each of steps) {
      if ((to - from) / each <= 7) {
        step = each;
        break;
      }
    }
    const ticks = [];
    let day = null;
    for (let at = Math.ceil((from + zone) / step) * step; at <= to + zone; at += step) {
      const iso = new Date(at * 1000).toISOString();
      const date = iso.slice(0, 10);
      const clock = step % 60 === 0 ? iso.slice(11, 16) : iso.slice(11, 19);
      let text = clock;
      if (step >= 86400) text = date;
      else if (date !== day) text = date + ' ' + clock;
      day = date;
      ticks.push({ value: at - zone, text: text });
    }
    return ticks;
  }

  function reportTicks(from, to) {
    let step = 1;
    for (let power = 1, i = 0; (to - from) / step > 7;) {
      step = [1, 2, 5][i] * power;
      if (++i === 3) {
        i = 0;
        power *= 10;
      }
    }
    const ticks = [];
    for (let at = Math.ceil(from / step) * step; at <= to; at += step) {
      ticks.push({ value: at, text: 'report ' + at });
    }
    return ticks;
  }

  // Where a text was drawn, for the page's tests: its box in the canvas.
  function textBox(text, x, y, align, baseline) {
    const width = line.measureText(text).width;
    const left = align === 'right' ? x - width : align === 'center' ? x - width / 2 : x;
    const top = baseline === 'middle' ? y - 6 : y;
    return { text: text, left: left, right: left + width, top: top, bottom: top + 12 };
  }

  let timelineX = null;  // where drawTimeline puts an x of the data
  let timelineY = null;
  let shown = [];  // the boxes of the texts drawn
  let shownTicks = [];
  function drawTimeline() {
    shown = [];
    line.fillStyle = '#ffffff';
    line.fillRect(0, 0, timeline.width, timeline.height);
    if (points.length === 0) return;
    const forecast = data.forecast;
    let xLow = points[0][0];
    let xHigh = points[points.length - 1][0];
    for (const point of points) {
      xLow = Math.min(xLow, point[0]);
      xHigh = Math.max(xHigh, point[0]);
    }
    // The forecast widens the axis up to half as far again as the run.
    let forecastEnd = null;
    if (forecast) {
      forecastEnd = Math.min(forecast.to[0], xHigh + Math.max(1, xHigh - xLow) / 2);
      xHigh = Math.max(xHigh, forecastEnd);
    }
    if (xHigh === xLow) xHigh = xLow + 1;
    const axes = valueAxis();
    const yLow = axes.floor;
    const yHigh = axes.top;
    const px = function (x) { return T_LEFT + (x - xLow) / (xHigh - xLow) * (T_RIGHT - T_LEFT); };
    timelineX = px;
    // The floor lies a little above the frame, so that a line at it, or a
    // threshold near it, is not drawn on the frame.
    const py = function (y) {
      return T_FLOOR - (y - yLow) / (yHigh - yLow) * (T_FLOOR - T_TOP);
    };
    timelineY = py;

    line.strokeStyle = '#bbbbbb';
    line.strokeRect(T_LEFT, T_TOP, T_RIGHT - T_LEFT, T_BOTTOM - T_TOP);
    line.fillStyle = '#222222';
    line.font = '10px sans-serif';
    line.textAlign = 'right';
    line.textBaseline = 'middle';
    axes.ticks.forEach(function (tick) {
      line.fillText(tick.text, T_LEFT - 6, py(tick.value));
      shown.push(textBox(tick.text, T_LEFT - 6, py(tick.value), 'right', 'middle'));
    });
    if (yLow > 0) {
      line.textAlign = 'left';
      line.textBaseline = 'top';
      const note = 'the axis starts at ' + personSize(BigInt(Math.round(yLow))) + ', not 0';
      line.fillText(note, T_LEFT + 4, T_TOP + 3);
      shown.push(textBox(note, T_LEFT + 4, T_TOP + 3, 'left', 'top'));
    }
    line.textBaseline = 'top';
    const xTicks = timed ? timeTicks(xLow, xHigh) : reportTicks(xLow, xHigh);
    xTicks.forEach(function (tick) {
      const x = px(tick.value);
      // The first and last stay inside the canvas.
      let anchor = 'center';
      const width = line.measureText(tick.text).width;
      if (x - width / 2 < 0) anchor = 'left';
      if (x + width / 2 > timeline.width) anchor = 'right';
      line.textAlign = anchor;
      line.fillText(tick.text, x, T_BOTTOM + 6);
      shown.push(textBox(tick.text, x, T_BOTTOM + 6, anchor, 'top'));
      line.strokeStyle = '#bbbbbb';
      line.beginPath();
      line.moveTo(x, T_BOTTOM);
      line.lineTo(x, T_BOTTOM + 4);
      line.stroke();
    });
    shownTicks = xTicks;
    if (timed) {
      line.textAlign = 'right';
      const zone = data.timeline.zone ? 'times in ' + data.timeline.zone
                                      : 'times as the log wrote them, in no zone';
      line.fillText(zone, T_RIGHT, T_BOTTOM + 19);
      shown.push(textBox(zone, T_RIGHT, T_BOTTOM + 19, 'right', 'top'));
    }

    function series(index, colour, width, dashed) {
      line.strokeStyle = colour;
      line.lineWidth = width;
      if (!dashed) line.setLineDash([]);
      line.beginPath();
      points.forEach(function (point, i) {
        if (i === 0) line.moveTo(px(point[0]), py(point[index]));
        else line.lineTo(px(point[0]), py(point[index]));
      });
      line.stroke();
    }
    // The room is the largest block where no limit is nearer: the block is
    // drawn wider, under it, so that both show.
    series(3, TOTAL, 1.5);
    series(1, FREE, 4);
    // Where the room is the largest block at every report, its line lies
    // on the block's: it is drawn dashed over it, and the legend says so.
    if (sameRoom) line.setLineDash([5, 5]);
    series(2, ROOM, 1.5, sameRoom);
    line.setLineDash([]);
    line.lineWidth = 1.5;
    line.setLineDash([6, 4]);
    if (data.threshold) {
      line.strokeStyle = THRESHOLD;
      line.beginPath();
      line.moveTo(T_LEFT, py(data.threshold));
      line.lineTo(T_RIGHT, py(data.threshold));
      line.stroke();
      // Its value, at its right end: above the line, or below it where the
      // line is near the top.
      const text = 'threshold ' + personSize(BigInt(Math.round(data.threshold)));
      const y = py(data.threshold);
      const above = y - 14 >= T_TOP;
      line.fillStyle = THRESHOLD;
      line.font = '10px sans-serif';
      line.textAlign = 'right';
      line.textBaseline = 'top';
      const textTop = above ? y - 14 : y + 3;
      line.fillText(text, T_RIGHT - 4, textTop);
      shown.push(textBox(text, T_RIGHT - 4, textTop, 'right', 'top'));
    }
    if (forecast) {
      // The trend's line from the last report to where it crosses the
      // size, cut where the axis ends.
      const from = forecast.from;
      const to = forecast.to;
      const part = to[0] === from[0] ? 1 : (forecastEnd - from[0]) / (to[0] - from[0]);
      line.strokeStyle = FORECAST;
      line.beginPath();
      line.moveTo(px(from[0]), py(from[1]));
      line.lineTo(px(forecastEnd), py(from[1] + (to[1] - from[1]) * part));
      line.stroke();
    }
    line.setLineDash([]);
    timeline.onclick = function (event) {
      // The map's row of the report nearest the click.
      const box = timeline.getBoundingClientRect();
      const x = xLow + (event.clientX - box.left - T_LEFT) / (T_RIGHT - T_LEFT) * (xHigh - xLow);
      let nearest = 0;
      points.forEach(function (point, i) {
        if (Math.abs(point[0] - x) < Math.abs(points[nearest][0] - x)) nearest = i;
      });
      const report = points[nearest][4];
      const i = rows.findIndex(function (row) {
        return report >= row.first && report < row.first + row.count;
      });
      if (i >= 0) {
        showReport(i);
        drawMap();
      }
    };
  }

  drawTimeline();
  drawMap();

  // For the page's own tests: where things are drawn, in the map's pixels.
  window.tarquellonPage = {
    mebibytes: function (bytes) { return mebibytes(BigInt(bytes)); },
    personSize: function (bytes) { return personSize(BigInt(bytes)); },
    xOf: function (hex) { return xOf(BigInt(hex)); },
    rowMiddle: function (i) { return i * rowHeight + rowHeight / 2; },
    mapArea: function () { return { left: LEFT, width: WIDTH }; },
    timelineX: function (i) { return timelineX(points[i][0]); },
    timelineY: function (bytes) { return timelineY(bytes); },
    timelineTexts: function () { return shown; },
    valueTicks: function () { return valueAxis().ticks; },
    mapTexts: function () { return mapLabels; },
    timeTicks: function () { return shownTicks; },
    rowOf: function (report) {
      return rows.findIndex(function (row) { return row.report === report; });
    },
    view: function () { return { from: view.from, to: view.to }; },
  };
})();
