#!/usr/bin/python3
"""Makes the README's pictures with the real editor on an X display (run by scripts/screenshots.sh
under Xvfb).

It opens the sample animation, poses its figures with the mouse frame by frame (xdotool), saves
the project, and writes into OUT: editor.png (the main window), figure-builder.png (the figure
builder editing the dog) and animation.gif (the saved project exported by kelto-cli, which runs
the editor's own export code).

    screenshots.py BUILD_DIR OUT_DIR [--frames N]

Each step is checked: the saved project must hold every frame with the poses the script dragged
to, so a change of the windows that makes a click miss fails here instead of leaving wrong
pictures. Where the main window's design moves a control the script clicks (NEXT_FRAME,
EDIT_TYPE) or the canvas (CANVAS), update it.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

# The main window's design: the middle of the buttons the script clicks and the top-left corner
# of the canvas, in the pixels of the window below its menu bar. The window may scale its design
# to fit larger text; the script measures that factor from where it finds the canvas.
NEXT_FRAME = (69, 512)
EDIT_TYPE = (91, 356)
CANVAS = (138, 114)

MAIN_TITLE = " - Kelto 3 Beta$"
BUILDER_TITLE = "^Stick Figure Builder"
HANDLE_COLOURS = {"orange": (255, 136, 0)}

# The built-in Stickman is not stored in project files: its segments (start handle, end handle,
# length), as the editor builds it.
STICKMAN = [(0, 1, 60), (1, 2, 36), (1, 3, 40), (1, 4, 40), (3, 5, 40), (4, 6, 40),
            (0, 7, 50), (0, 8, 50), (7, 9, 50), (8, 10, 50)]


def fail(message):
    sys.exit("screenshots: " + message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def xdotool(*arguments):
    return run("xdotool", *[str(a) for a in arguments])


def wait_for_window(title, timeout=90):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.3)
    fail(f"no window titled {title!r} appeared")


def visible_windows():
    return set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                              capture_output=True, text=True).stdout.split())


def wait_for_new_window(before, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        new = visible_windows() - before
        if new:
            time.sleep(0.5)  # let it take the keyboard focus
            return new.pop()
        time.sleep(0.3)
    fail("the expected dialog did not appear")


def window_origin(window):
    geometry = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in geometry.split())
    return int(values["X"]), int(values["Y"])


def screenshot(path, window="root"):
    run("import", "-window", window, path)


def canvas_origin(shot_path):
    """Top-left corner of the canvas: the first row holding a long run of pure white."""
    image = Image.open(shot_path).convert("RGB")
    width, height = image.size
    pixels = image.load()
    for y in range(height):
        run_start, run_length = 0, 0
        for x in range(width):
            if pixels[x, y] == (255, 255, 255):
                if run_length == 0:
                    run_start = x
                run_length += 1
                if run_length >= 400:
                    return run_start, y
            else:
                run_length = 0
    fail("no canvas found on the screen")


def blob_centres(shot_path, colour):
    image = Image.open(shot_path).convert("RGB")
    width, height = image.size
    pixels = image.load()
    seen, centres = set(), []
    for y in range(height):
        for x in range(width):
            if (x, y) in seen or pixels[x, y] != colour:
                continue
            stack, members = [(x, y)], []
            seen.add((x, y))
            while stack:
                px, py = stack.pop()
                members.append((px, py))
                for n in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= n[0] < width and 0 <= n[1] < height and n not in seen and pixels[n] == colour:
                        seen.add(n)
                        stack.append(n)
            if len(members) >= 8:
                xs, ys = [p[0] for p in members], [p[1] for p in members]
                centres.append(((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2))
    return centres


class Figure:
    """A figure's pose as the editor keeps it: absolute segment angles, handle points."""

    def __init__(self, segments, points, angles):
        self.segments = segments  # (start, end, length)
        self.points = [list(p) for p in points]
        self.angles = list(angles)

    def forward(self):
        for (start, end, length), angle in zip(self.segments, self.angles):
            sx, sy = self.points[start]
            self.points[end] = [sx + length * math.cos(angle), sy + length * math.sin(angle)]

    def subtree(self, index):
        ends, members = {self.segments[index][1]}, [index]
        for j in range(index + 1, len(self.segments)):
            if self.segments[j][0] in ends:
                members.append(j)
                ends.add(self.segments[j][1])
        return members

    def end(self, index):
        return self.points[self.segments[index][1]]

    def start(self, index):
        return self.points[self.segments[index][0]]

    def turned(self, index, pointer):
        """The editor's drag rule: the segment points at the pointer, its subtree turns along."""
        sx, sy = self.start(index)
        angle = math.atan2(pointer[1] - sy, pointer[0] - sx) % (2 * math.pi)
        delta = angle - self.angles[index]
        for j in self.subtree(index):
            self.angles[j] += delta
        self.forward()

    def moved(self, dx, dy):
        for p in self.points:
            p[0] += dx
            p[1] += dy


class Editor:
    def __init__(self, window, origin):
        self.window = window
        self.origin = origin
        wx, wy = window_origin(window)
        # The canvas keeps its pixel size while the controls around it scale; its place gives
        # the design's scale and the menu bar's height.
        self.scale = (origin[0] - wx) / CANVAS[0]
        self.menu_height = origin[1] - wy - CANVAS[1] * self.scale

    def screen(self, point):
        return round(self.origin[0] + point[0]), round(self.origin[1] + point[1])

    def drag(self, start, target):
        sx, sy = self.screen(start)
        tx, ty = self.screen(target)
        xdotool("mousemove", sx, sy)
        xdotool("mousedown", 1)
        for step in range(1, 5):
            xdotool("mousemove", round(sx + (tx - sx) * step / 4), round(sy + (ty - sy) * step / 4))
            time.sleep(0.02)
        xdotool("mouseup", 1)
        time.sleep(0.05)
        return tx - self.origin[0], ty - self.origin[1]

    def turn(self, figure, index, angle):
        sx, sy = figure.start(index)
        length = figure.segments[index][2]
        pointer = self.drag(figure.end(index), (sx + length * math.cos(angle), sy + length * math.sin(angle)))
        figure.turned(index, pointer)

    def move(self, figure, dx, dy):
        root = figure.points[0]
        pointer = self.drag(root, (root[0] + dx, root[1] + dy))
        start = self.screen(root)
        figure.moved(pointer[0] + self.origin[0] - start[0], pointer[1] + self.origin[1] - start[1])

    def click_window(self, place):
        wx, wy = window_origin(self.window)
        xdotool("mousemove", round(wx + place[0] * self.scale), round(wy + self.menu_height + place[1] * self.scale))
        xdotool("click", 1)
        time.sleep(0.3)


def press_in(window, keys):
    """Keys for a window: without a window manager the keyboard follows the pointer."""
    wx, wy = window_origin(window)
    xdotool("mousemove", wx + 300, wy + 40)
    xdotool("windowfocus", window)
    xdotool("key", keys)


def type_into_dialog(text):
    xdotool("type", "--delay", 10, text)
    xdotool("key", "Return")


def load_figures(cli, project):
    info = json.loads(run(cli, "info", "--json", project))
    types = {t["slot"]: [(s["start"], s["end"], s["length"]) for s in t["segments"]] for t in info["figureTypes"]}
    types[1] = STICKMAN
    names = {t["slot"]: t["name"] for t in info["figureTypes"]}
    names[1] = "Stickman"
    frame = info["frames"][-1]["figures"]
    figures = {}
    for f in frame:
        figure = Figure(types[f["type"]], f["points"], f["angles"])
        figures[names[f["type"]]] = figure
    return figures, info


def animate(editor, figures, frames):
    """Poses frames 2 to N of one loop (the stored first frame is the start of the loop): the
    Stickman walks on the spot, the woman jumps and cheers, the dog wags its tail, the ball rolls,
    the bird flaps its wing and the tree sways."""
    stickman, woman, dog = figures["Stickman"], figures["woman"], figures["dog"]
    ball, bird, tree = figures["ball"], figures["bird"], figures["tree"]
    rest = {name: list(figure.angles) for name, figure in figures.items()}
    woman_rest_y = woman.points[0][1]
    ball_x = 0
    for k in range(1, frames):
        t = 2 * math.pi * k / frames
        swing, lift = math.sin(t), abs(math.sin(t))
        for index, amount in ((6, 0.2), (7, -0.2), (2, -0.3), (3, 0.3)):
            editor.turn(stickman, index, rest["Stickman"][index] + amount * swing)
        editor.move(woman, 0, round(woman_rest_y - 14 * lift - woman.points[0][1]))
        editor.turn(woman, 4, rest["woman"][4] + 0.9 * lift)
        editor.turn(woman, 6, rest["woman"][6] - 0.9 * lift)
        editor.turn(dog, 5, rest["dog"][5] + 0.5 * math.sin(2 * t))
        roll = round(28 * swing) - ball_x
        if roll:
            editor.move(ball, roll, 0)
            ball_x += roll
        editor.turn(ball, 0, rest["ball"][0] + ball_x / 24)
        wing = len(bird.segments) - 1
        editor.turn(bird, wing, rest["bird"][wing] + 0.9 * (0.5 - 0.5 * math.cos(2 * t)))
        editor.turn(tree, 1, rest["tree"][1] + 0.06 * swing)
        editor.click_window(NEXT_FRAME)


def check_saved(cli, project, figures, frames):
    saved, info = load_figures(cli, project)
    if len(info["frames"]) != frames:
        fail(f"the saved project has {len(info['frames'])} frames instead of {frames}: "
             "the Next Frame button was missed (see NEXT_FRAME)")
    for name, figure in figures.items():
        for mine, stored in zip(figure.points, saved[name].points):
            if abs(mine[0] - stored[0]) > 0.51 or abs(mine[1] - stored[1]) > 0.51:
                fail(f"the {name} was not posed as dragged: {mine} instead of {stored}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("--frames", type=int, default=12, help="frames of the loop, at least 2")
    arguments = parser.parse_args()
    kelto = os.path.join(arguments.build, "src/app/kelto")
    cli = os.path.join(arguments.build, "src/cli/kelto-cli")
    sample = os.path.abspath(os.path.join(arguments.build, "src/app/animations/park.klt"))
    os.makedirs(arguments.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kelto-shots-")
    # The pictures start from the sample's first frame alone: the loop is posed anew from it.
    scene = os.path.join(work, "park.klt")
    count = len(json.loads(run(cli, "info", "--json", sample))["frames"])
    if count > 1:
        run(cli, "frames", sample, scene, "--delete", f"2-{count}")
    else:
        shutil.copyfile(sample, scene)
    environment = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                       XDG_DATA_HOME=os.path.join(work, "data"), XDG_RUNTIME_DIR=work)
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR"):
        environment.pop(name, None)
    app = subprocess.Popen([kelto], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main_window = wait_for_window(MAIN_TITLE)
        time.sleep(1)
        before = visible_windows()
        press_in(main_window, "ctrl+o")
        wait_for_new_window(before)
        type_into_dialog(scene)
        time.sleep(2)
        shot = os.path.join(work, "shot.png")
        screenshot(shot)
        editor = Editor(main_window, canvas_origin(shot))
        figures, _ = load_figures(cli, scene)
        animate(editor, figures, arguments.frames)

        # The dog becomes the current figure; the pointer leaves the window for the picture.
        dog_root = figures["dog"].points[0]
        editor.drag(dog_root, dog_root)
        xdotool("mousemove", 1000, 740)
        expected = editor.screen(dog_root)
        # A loaded machine (a sanitizer build beside other tests) may take a while to repaint.
        deadline = time.time() + 10
        while True:
            time.sleep(0.5)
            screenshot(shot)
            orange = blob_centres(shot, HANDLE_COLOURS["orange"])
            if any(abs(x - expected[0]) <= 2 and abs(y - expected[1]) <= 2 for x, y in orange):
                break
            if time.time() > deadline:
                fail(f"the dog's root is not where it was dragged ({expected}, found {orange})")
        screenshot(os.path.join(arguments.out, "editor.png"), main_window)

        saved = os.path.join(work, "walk.klt")
        before = visible_windows()
        press_in(main_window, "ctrl+shift+s")  # Save As: always a dialog
        wait_for_new_window(before)
        type_into_dialog(saved)
        deadline = time.time() + 60
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.3)
        if not os.path.exists(saved):
            fail("the project was not saved")
        check_saved(cli, saved, figures, arguments.frames)
        run(cli, "export", saved, os.path.join(arguments.out, "animation.gif"), "--delay", "12")

        editor.click_window(EDIT_TYPE)
        builder = wait_for_window(BUILDER_TITLE)
        time.sleep(1)
        xdotool("mousemove", 1000, 740)
        screenshot(os.path.join(arguments.out, "figure-builder.png"), builder)
        for picture in ("editor.png", "figure-builder.png", "animation.gif"):
            if os.path.getsize(os.path.join(arguments.out, picture)) == 0:
                fail(picture + " is empty")
    finally:
        app.kill()
        app.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
