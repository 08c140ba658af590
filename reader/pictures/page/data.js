// data.js: the run's data as the reader put it in the page, the colours the
// legends name, and sizes and addresses written as the reader writes them.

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
    from: row.from,  // its stretch of time, where the reports came out of
    to: row.to,      // time order; else undefined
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
