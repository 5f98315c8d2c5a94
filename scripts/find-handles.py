#!/usr/bin/python3
"""Prints the centres of the handle markers of one colour in a screenshot, one "X Y" line each.

    find-handles.py SHOT.png COLOUR [LEFT TOP RIGHT BOTTOM]

COLOUR is red, orange or blue, the markers of the editors: the current figure's handles, its
root, and the handles of the other figures. Markers are found as connected blobs of exactly
that colour; the optional rectangle limits the search. Used by scripts/screenshots.sh, which
drives the real editor and needs to know where the handles are on the screen.
"""
import sys

from PIL import Image

COLOURS = {"red": (255, 0, 0), "orange": (255, 136, 0), "blue": (0, 0, 255)}


def blobs(image, colour, box):
    left, top, right, bottom = box
    pixels = image.load()
    seen = set()
    found = []
    for y in range(top, bottom):
        for x in range(left, right):
            if (x, y) in seen or pixels[x, y][:3] != colour:
                continue
            stack, members = [(x, y)], []
            seen.add((x, y))
            while stack:
                px, py = stack.pop()
                members.append((px, py))
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if left <= nx < right and top <= ny < bottom and (nx, ny) not in seen \
                            and pixels[nx, ny][:3] == colour:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            xs = [p[0] for p in members]
            ys = [p[1] for p in members]
            found.append(((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, len(members)))
    return found


def main():
    if len(sys.argv) not in (3, 7) or sys.argv[2] not in COLOURS:
        sys.exit(__doc__)
    image = Image.open(sys.argv[1]).convert("RGB")
    box = tuple(int(v) for v in sys.argv[3:7]) if len(sys.argv) == 7 else (0, 0) + image.size
    # A marker is a dot 4 to 10 pixels wide; smaller specks are anti-aliasing or text.
    for x, y, size in blobs(image, COLOURS[sys.argv[2]], box):
        if size >= 8:
            print(x, y)


if __name__ == "__main__":
    main()
