// report.js: one report's regions, and what changed from the report before.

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
