#!/usr/bin/env python3
"""The art gallery: every room closed, mid-way and solved, and the zoom into the next one, in English and
Russian at 1080x1920, as PNGs, a contact sheet per ten rooms and one HTML page of them all.

It plays each room's walkthrough (tests/play/rooms/roomNNN.play) with its checks left out and four
screenshots put in: after arriving, half-way through its steps, a moment after the door opened, and half
a second into the zoom through the doorway (room 100, which has no door, ends with its closing scene).

    tools/gallery.sh OUT [--rooms 31-40] [--langs en,ru] [--jobs N] [--build build]
"""
import argparse
import html
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHOTS = ["closed", "midway", "solved", "zoom"]


def gallery_script(walkthrough, room, lang):
    """The walkthrough's steps with screenshots at the four moments; None when it has no arrival."""
    lines = [l.rstrip("\n") for l in open(walkthrough, encoding="utf-8")]
    steps = [l for l in lines if l.strip() and not l.lstrip().startswith("#") and not l.startswith("screenshot")]
    arrive = next((i for i, l in enumerate(steps) if re.match(r"until room == %d\b" % room, l)), None)
    if arrive is None:
        return None
    opened = next((i for i in range(arrive + 1, len(steps)) if re.match(r"(until|expect) door == opened\b", steps[i])), None)
    # A room left without its doorway (a ride, the closing scene) is "solved" as it starts to leave.
    leave = next((i for i in range(arrive + 1, len(steps)) if re.match(r"until room == %d\b" % (room + 1), steps[i])), None)
    end = opened if opened is not None else leave if leave is not None else len(steps)
    # Checks are for the suite; a gallery only needs the moves and the waits.
    moves = [l for l in steps[arrive + 1:end] if not l.startswith("expect")]
    half = len(moves) // 2
    out = ["lang " + lang] + steps[:arrive + 1] + ["wait 0.5", "screenshot closed"]
    out += moves[:half] + ["wait 0.4", "screenshot midway"] + moves[half:]
    if opened is None:
        out += ["wait 0.3", "screenshot solved"] + (["wait 0.5", "screenshot zoom"] if leave is not None else [])
    else:
        wait_open = steps[opened] if steps[opened].startswith("until") else "until door == opened 5"
        out += [wait_open, "wait 1.2", "screenshot solved", "tap SwithLevelRegion", "wait 0.5",
                "screenshot zoom"]
    return "\n".join(out) + "\n"


def run_one(game, out, room, lang):
    name = "%03d_%s" % (room, lang)
    walkthrough = os.path.join(ROOT, "tests", "play", "rooms", "room%03d.play" % room)
    run_dir = os.path.join(out, "rooms", name)
    os.makedirs(run_dir, exist_ok=True)
    script = gallery_script(walkthrough, room, lang) if os.path.exists(walkthrough) else None
    if script is None:
        return name, "no walkthrough to play"
    path = os.path.join(run_dir, "gallery.play")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    data = os.path.join(run_dir, "data")
    r = subprocess.run([game, "--headless", "--size", "1080x1920", "--data-dir", data, "--script", path, "--out", run_dir],
                       capture_output=True, text=True, timeout=300)
    return name, "" if r.returncode == 0 else (r.stdout + r.stderr).strip().splitlines()[-1:]


def shot(out, room, lang, which):
    p = os.path.join(out, "rooms", "%03d_%s" % (room, lang), which + ".png")
    return p if os.path.exists(p) else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--rooms", default="1-100")
    ap.add_argument("--langs", default="en,ru")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    a = ap.parse_args()
    first, _, last = a.rooms.partition("-")
    rooms = list(range(int(first), int(last or first) + 1))
    langs = a.langs.split(",")
    game = os.path.join(a.build, "lumivale")
    sheet_tool = os.path.join(a.build, "lumi_contact_sheet")
    for tool in (game, sheet_tool):
        if not os.access(tool, os.X_OK):
            sys.exit("%s is missing: build first (cmake --build %s)" % (tool, a.build))
    os.makedirs(a.out, exist_ok=True)

    failed = []
    with ThreadPoolExecutor(a.jobs) as pool:
        for name, why in pool.map(lambda rl: run_one(game, a.out, *rl), [(r, l) for r in rooms for l in langs]):
            if why:
                failed.append((name, why))
                print("gallery: %s: %s" % (name, why), file=sys.stderr)

    # A sheet per ten rooms: a row a room, its shots in English then Russian.
    sheets = []
    for start in range(rooms[0] - (rooms[0] - 1) % 10, rooms[-1] + 1, 10):
        group = [r for r in rooms if start <= r < start + 10]
        cells = [shot(a.out, r, l, w) or "-" for r in group for l in langs for w in SHOTS]
        sheet = "sheet_%03d-%03d.png" % (group[0], group[-1])
        subprocess.run([sheet_tool, os.path.join(a.out, sheet), str(len(langs) * len(SHOTS)), "135", "240"] + cells, check=True)
        sheets.append((group, sheet))

    page = ["<!doctype html><meta charset=utf-8><title>Lumivale rooms</title>",
            "<style>body{background:#222;color:#eee;font:14px sans-serif}img{width:135px;margin:2px}"
            "td{vertical-align:top;text-align:center}h2{margin-top:2em}</style>",
            "<h1>Every room: %s</h1>" % html.escape(" | ".join(w for w in SHOTS))]
    if failed:
        page.append("<p>Not played to the end: %s</p>" % html.escape(", ".join(n for n, _ in failed)))
    for group, sheet in sheets:
        page.append('<h2>Rooms %03d–%03d <a href="%s">(sheet)</a></h2><table>' % (group[0], group[-1], sheet))
        page.append("<tr><th></th>" + "".join("<th>%s %s</th>" % (l, w) for l in langs for w in SHOTS) + "</tr>")
        for r in group:
            row = ["<tr><th>%03d</th>" % r]
            for l in langs:
                for w in SHOTS:
                    p = shot(a.out, r, l, w)
                    rel = os.path.relpath(p, a.out) if p else None
                    row.append('<td><a href="%s"><img loading=lazy src="%s"></a></td>' % (rel, rel) if rel else "<td>—</td>")
            page.append("".join(row) + "</tr>")
        page.append("</table>")
    with open(os.path.join(a.out, "index.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")
    print("gallery: %d rooms, %d sheets, %s" % (len(rooms), len(sheets), os.path.join(a.out, "index.html")))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
