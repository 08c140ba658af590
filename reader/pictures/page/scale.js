// scale.js: where an address lies across the map, linear or by stretches.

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
