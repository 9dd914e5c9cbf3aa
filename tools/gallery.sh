#!/bin/sh
# The art gallery of every room (see tools/gallery.py): tools/gallery.sh OUT [--rooms 31-40] [--jobs N]
exec python3 "$(dirname "$0")/gallery.py" "$@"
