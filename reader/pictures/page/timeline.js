// timeline.js: the run's timeline: its axes, its lines, the threshold and
// the forecast, and a click that opens the nearest report.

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
    const at = points[nearest][0];
    const i = rows.findIndex(function (row) {
      if (row.from !== undefined) return at >= row.from && at <= row.to;
      return report >= row.first && report < row.first + row.count;
    });
    if (i >= 0) {
      showReport(i);
      drawMap();
    }
  };
}
