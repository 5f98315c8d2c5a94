"""Decodes an animated PNG or WebP with Pillow, independently of Kelto's own code.

    decode_animation.py FILE OUT_DIR

Prints one JSON object {"format", "width", "height", "frames", "loop", "durations"} and writes
each frame, as Pillow composes it, as OUT_DIR/frame<N>.png (RGB, N from 0).
"""
import json
import sys

from PIL import Image

image = Image.open(sys.argv[1])
durations = []
for index in range(getattr(image, "n_frames", 1)):
    image.seek(index)
    image.load()
    durations.append(image.info.get("duration"))
    image.convert("RGB").save(f"{sys.argv[2]}/frame{index}.png")
print(json.dumps({
    "format": image.format,
    "width": image.size[0],
    "height": image.size[1],
    "frames": len(durations),
    "loop": image.info.get("loop"),
    "durations": durations,
}))
