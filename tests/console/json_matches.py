#!/usr/bin/env python3
"""Reads the JSON Lines of a search (korvex --json, rg --json) on standard
input and prints what both programs give the same meaning, sorted: each file
begun and ended (with its counts of matched lines and matches), each match and
context record with its path, line number, byte offset, text and submatches.
The last line names the type of the last message. A line that is no JSON
fails the run."""
import json
import sys


def text(value):
    return value["text"] if "text" in value else "bytes:" + value["bytes"]


rows = []
last = None
for line in sys.stdin:
    message = json.loads(line)
    kind, data = message["type"], message["data"]
    if kind in ("match", "context"):
        submatches = [(text(s["match"]), s["start"], s["end"]) for s in data["submatches"]]
        rows.append(repr((kind, text(data["path"]), data["line_number"], data["absolute_offset"],
                          text(data["lines"]), submatches)))
    elif kind == "begin":
        rows.append(repr((kind, text(data["path"]))))
    elif kind == "end":
        stats = data["stats"]
        rows.append(repr((kind, text(data["path"]), stats["matched_lines"], stats["matches"])))
    last = kind
print("\n".join(sorted(rows)))
print("last:", last)
