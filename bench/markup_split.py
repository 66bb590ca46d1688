#!/usr/bin/env python3
"""Where WebKit spends the bookmarks table's time, phase by phase.

A bare WebKitGTK view (with WebKit's own drawing choice, as every Veltrisk view) loads the
bookmarks page's skeleton; a script then inserts a table of N rows as the main window builds it,
or a variant, and times in the page: parsing (insertAdjacentHTML), style (a computed style of the
last cell), layout (offsetHeight) and paint (two animation frames). Each variant runs in a fresh
view, alternating, and the medians are printed.

Usage (an X display is needed): xvfb-run -a /usr/bin/python3 bench/markup_split.py [rows] [runs]
"""
import json
import statistics
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

TABS = "\t\t\t"
# The main window's row, then the same text with fewer or no elements.
ROWS = {
    "as built": TABS.join([
        "<tr><td>",
        '<a href="%s">%s</a>&nbsp;',
        '<button id="CCVD_Edit"   type="button" url="%s" name="%s">Edit</button>&nbsp;',
        '<button id="CCVD_Delete" type="button" url="%s" name="%s">Delete</button>',
        "</td></tr>"]),
    "link, no buttons": TABS.join([
        "<tr><td>", '<a href="%s">%s</a>&nbsp;', "Edit %s%s&nbsp;", "Delete %s%s", "</td></tr>"]),
    "text only": TABS.join([
        "<tr><td>", "%s%s&nbsp;", "Edit %s%s&nbsp;", "Delete %s%s", "</td></tr>"]),
}
SKELETON = ('<!DOCTYPE html><html><head><meta charset="utf-8"><meta name="viewport" '
            'content="width=device-width, initial-scale=1.0, minimum-scale=1.0">'
            "<title>Bookmarks</title></head><body></body></html>")
PHASES = ("parse", "style", "layout", "paint", "total")
MEASURE = """
(html => {
  const t0 = performance.now();
  document.body.insertAdjacentHTML('afterBegin', html);
  const t1 = performance.now();
  getComputedStyle(document.body.firstElementChild.lastElementChild).color;
  const t2 = performance.now();
  document.body.offsetHeight;
  const t3 = performance.now();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const t4 = performance.now();
    document.title = JSON.stringify(
        {parse: t1 - t0, style: t2 - t1, layout: t3 - t2, paint: t4 - t3, total: t4 - t0});
  }));
})(%s)"""
TIMEOUT_S = 60


def table(row, count):
    rows = []
    for i in range(count):
        url, name = "https://example.com/page/%d" % i, "Bookmark number %d" % i
        rows.append(row % (url, name, url, name, url, name))
    return '<table style="width:100%">' + "".join(rows) + "</table>"


def run_once(html):
    """Phase times in ms for one insertion in a fresh view, or None on a timeout."""
    window = Gtk.Window()
    window.set_default_size(1000, 700)
    view = WebKit2.WebView()
    window.add(view)
    result = {}
    loop = GLib.MainLoop()

    def on_title(view, _):
        title = view.get_title() or ""
        if title.startswith("{"):
            result.update(json.loads(title))
            loop.quit()

    def on_load(view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            view.evaluate_javascript(MEASURE % json.dumps(html), -1, None, None, None)

    view.connect("notify::title", on_title)
    view.connect("load-changed", on_load)
    GLib.timeout_add_seconds(TIMEOUT_S, loop.quit)
    window.show_all()
    view.load_html(SKELETON, "http://127.0.0.1/")
    loop.run()
    window.destroy()
    return result or None


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    Gtk.init(None)
    tables = {name: table(row, count) for name, row in ROWS.items()}
    times = {name: [] for name in ROWS}
    for _ in range(runs + 1):  # the first round warms the caches, uncounted
        for name, html in tables.items():
            measured = run_once(html)
            if measured is None:
                sys.exit("%s: no report within %d s" % (name, TIMEOUT_S))
            times[name].append(measured)
    print("%d rows, median ms of %d runs" % (count, runs))
    print("%-18s" % "rows" + "".join("%8s" % p for p in PHASES))
    for name, measured in times.items():
        counted = measured[1:]
        print("%-18s" % name +
              "".join("%8.0f" % statistics.median(m[p] for m in counted) for p in PHASES))


if __name__ == "__main__":
    main()
