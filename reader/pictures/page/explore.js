// explore.js: the last of the page's scripts: it draws the page, and shows
// the page's own tests where things are drawn.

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
