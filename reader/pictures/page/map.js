// map.js: the map of free regions by address: its rows drawn, the axis, and
// pointing, dragging and scrolling to zoom.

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
