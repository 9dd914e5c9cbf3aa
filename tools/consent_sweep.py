#!/usr/bin/env python3
"""Play scripts that start the game as a returning player must be past the consent screen: adds
`pref GDPR_info = 1` before the first `start` of every game script that neither sets it nor accepts
the screen itself (`tap Consent/Accept`). Driver and gallery scripts play their own scenes."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "tests/play")
changed = 0
for path in sorted(root.rglob("*.play")) + sorted(root.rglob("*.playpart")):
    if path.parent.name in ("driver", "gallery"):
        continue
    text = path.read_text()
    if "GDPR_info" in text or "Consent/Accept" in text:
        continue
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.strip() == "start":
            lines.insert(i, "pref GDPR_info = 1")
            path.write_text("\n".join(lines))
            changed += 1
            break
print(f"{changed} scripts now start past the consent screen")
