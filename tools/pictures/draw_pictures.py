#!/usr/bin/env python3
"""Draws the setup wizard's pictures and the installer's application icon.

Run it from anywhere, with nothing but Python 3's standard library:

    python3 tools/pictures/draw_pictures.py

It (re)writes every picture into resources/pictures/ of the source tree it lives in, and prints
the files it wrote. The output is the same, byte for byte, on every run: the pictures are
computed from the shapes below, with no clock, randomness or outside file involved. The build
does not run this script; the pictures it makes are kept with the sources, so run it again and
keep its output whenever a design below changes.

What it makes:
  VersionImage.bmp           64 x 64, the product picture of the left panel, on the panel's blue
  IdeD6.bmp ... IdeXE3.bmp   16 x 16, one disc per Delphi version, with the version's mark
  TaskInstall.bmp, TaskRebuild.bmp, TaskUninstall.bmp
                             32 x 32, the component cube with the task's sign
  TreeGroup.bmp              16 x 16, a package group node: a parcel
  TreeComponent.bmp          16 x 16, a component node: a small cube
  StateUnchecked.bmp, StateChecked.bmp
                             15 x 15, the tree's check boxes
  KVCLInstall.ico            16, 32 and 48 pixels, 32-bit with alpha, the component cube

Every BMP is uncompressed, 24 bits per pixel. A picture meant to be drawn transparent has the
transparent colour, magenta, in its bottom-left pixel and all around its design; no pixel of
the design itself is magenta. Its outline is hard (each pixel is either design or magenta),
because a colour key cannot blend an edge with whatever lies behind; inside the outline shapes
are smoothed.
"""

import math
import os
import struct
import sys

MAGENTA = (255, 0, 255)
PANEL_BLUE = (63, 118, 180)  # the left panel's colour, $00B4763F

# Each pixel is sampled on a SAMPLES x SAMPLES grid to smooth the edges inside a picture.
SAMPLES = 8
_OFFSETS = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]


# ---------------------------------------------------------------------------------------------
# Colours


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def darker(c, t):
    return mix(c, (0, 0, 0), t)


def lighter(c, t):
    return mix(c, (255, 255, 255), t)


def linear_paint(c0, c1, x0, y0, x1, y1):
    """A gradient from c0 at (x0, y0) to c1 at (x1, y1), constant across that direction."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / length2
        return mix(c0, c1, min(1.0, max(0.0, t)))

    return paint


# ---------------------------------------------------------------------------------------------
# Shapes: regions of the plane, in pixel units, (0, 0) the top-left corner of the top-left pixel.
# Each has bounds (x0, y0, x1, y1) and tells whether a point lies inside.


class Shape:
    def __or__(self, other):
        return Union(self, other)


class Polygon(Shape):
    def __init__(self, points):
        self.points = [(float(x), float(y)) for x, y in points]
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        self.bounds = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < xi + (y - yi) * (xj - xi) / (yj - yi):
                inside = not inside
            j = i
        return inside


def rect(x0, y0, x1, y1):
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.bounds = (cx - rx, cy - ry, cx + rx, cy + ry)

    def contains(self, x, y):
        u = (x - self.cx) / self.rx
        v = (y - self.cy) / self.ry
        return u * u + v * v <= 1.0


class Annulus(Shape):
    """A ring between two radii, optionally only the part from angle a0 to a1 (degrees, counted
    clockwise on screen from the positive x axis)."""

    def __init__(self, cx, cy, r_inner, r_outer, a0=None, a1=None):
        self.cx, self.cy, self.r0, self.r1 = cx, cy, r_inner, r_outer
        self.a0, self.a1 = a0, a1
        self.bounds = (cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer)

    def contains(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        d2 = dx * dx + dy * dy
        if d2 < self.r0 * self.r0 or d2 > self.r1 * self.r1:
            return False
        if self.a0 is None:
            return True
        a = math.degrees(math.atan2(dy, dx)) % 360.0
        return (a - self.a0) % 360.0 <= (self.a1 - self.a0) % 360.0


class Stroke(Shape):
    """A line of the given width through the points, with round ends and joins."""

    def __init__(self, points, width):
        self.points = [(float(x), float(y)) for x, y in points]
        self.r = width / 2.0
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        self.bounds = (min(xs) - self.r, min(ys) - self.r, max(xs) + self.r, max(ys) + self.r)

    def contains(self, x, y):
        r2 = self.r * self.r
        for (ax, ay), (bx, by) in zip(self.points, self.points[1:]):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            ex, ey = ax + t * dx - x, ay + t * dy - y
            if ex * ex + ey * ey <= r2:
                return True
        return False


class Union(Shape):
    def __init__(self, *shapes):
        self.shapes = shapes
        self.bounds = (min(s.bounds[0] for s in shapes), min(s.bounds[1] for s in shapes),
                       max(s.bounds[2] for s in shapes), max(s.bounds[3] for s in shapes))

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.shapes)


class Inset(Shape):
    """The points of a shape at least d away from its outside (sampled on eight directions)."""

    def __init__(self, shape, d):
        self.shape, self.d = shape, d
        self.bounds = shape.bounds
        k = d * math.sqrt(0.5)
        self.offsets = [(0, 0), (d, 0), (-d, 0), (0, d), (0, -d), (k, k), (k, -k), (-k, k), (-k, -k)]

    def contains(self, x, y):
        return all(self.shape.contains(x + ox, y + oy) for ox, oy in self.offsets)


class OnFace(Shape):
    """A shape drawn in a face's own unit square (u to the right, v down), the face being the
    parallelogram origin + u * across + v * down."""

    def __init__(self, shape, origin, across, down):
        self.shape = shape
        self.ox, self.oy = origin
        self.ax, self.ay = across
        self.dx, self.dy = down
        self.det = self.ax * self.dy - self.ay * self.dx
        corners = [(self.ox + u * self.ax + v * self.dx, self.oy + u * self.ay + v * self.dy)
                   for u in (0, 1) for v in (0, 1)]
        self.bounds = (min(c[0] for c in corners), min(c[1] for c in corners),
                       max(c[0] for c in corners), max(c[1] for c in corners))

    def contains(self, x, y):
        px, py = x - self.ox, y - self.oy
        u = (px * self.dy - py * self.dx) / self.det
        v = (self.ax * py - self.ay * px) / self.det
        return self.shape.contains(u, v)


# ---------------------------------------------------------------------------------------------
# Images: premultiplied red, green, blue and coverage per pixel, in 0..1.


class Image:
    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        if background is None:
            fill = [0.0, 0.0, 0.0, 0.0]
        else:
            fill = [background[0] / 255.0, background[1] / 255.0, background[2] / 255.0, 1.0]
        self.pixels = [[list(fill) for _ in range(width)] for _ in range(height)]

    def fill(self, shape, paint, opacity=1.0):
        """Covers the shape with a colour, or with paint(x, y) taken at each pixel's centre."""
        x0, y0, x1, y1 = shape.bounds
        for py in range(max(0, int(math.floor(y0))), min(self.height, int(math.ceil(y1)) + 1)):
            for px in range(max(0, int(math.floor(x0))), min(self.width, int(math.ceil(x1)) + 1)):
                hits = 0
                for oy in _OFFSETS:
                    for ox in _OFFSETS:
                        if shape.contains(px + ox, py + oy):
                            hits += 1
                if hits == 0:
                    continue
                cover = hits / (SAMPLES * SAMPLES) * opacity
                colour = paint(px + 0.5, py + 0.5) if callable(paint) else paint
                pixel = self.pixels[py][px]
                for i in range(3):
                    pixel[i] = pixel[i] * (1.0 - cover) + colour[i] / 255.0 * cover
                pixel[3] = pixel[3] * (1.0 - cover) + cover

    def put(self, x, y, colour):
        """Sets one pixel, opaque."""
        self.pixels[y][x] = [colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0, 1.0]

    def draw_pattern(self, x, y, rows, palette):
        """Sets pixels from rows of characters: each character names a palette colour; '.' and
        ' ' leave the pixel as it is."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch not in ". ":
                    self.put(x + i, y + j, palette[ch])

    def rgba(self, x, y):
        """The pixel's colour (0..255, not premultiplied) and coverage (0..1)."""
        r, g, b, a = self.pixels[y][x]
        if a <= 0.0:
            return (0, 0, 0), 0.0
        return tuple(min(255, max(0, int(round(c / a * 255.0)))) for c in (r, g, b)), a

    def keyed(self, x, y):
        """The pixel as a colour-keyed picture shows it: the design where it covers at least half
        of the pixel, the transparent colour elsewhere."""
        colour, a = self.rgba(x, y)
        if a < 0.5:
            return MAGENTA
        if colour == MAGENTA:  # a design pixel must never read as transparent
            colour = (254, 0, 255)
        return colour


# ---------------------------------------------------------------------------------------------
# File formats


def bmp_bytes(image, keyed):
    """An uncompressed 24-bit BMP, rows bottom-up."""
    w, h = image.width, image.height
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            if keyed:
                r, g, b = image.keyed(x, y)
            else:
                (r, g, b), _ = image.rgba(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0, 14 + len(header))
    return file_header + header + bytes(data)


def ico_bytes(images):
    """An icon file of 32-bit images with alpha, each with the AND mask older systems use."""
    entries = []
    for image in images:
        w, h = image.width, image.height
        xor = bytearray()
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(mask_stride)
            for x in range(w):
                (r, g, b), a = image.rgba(x, y)
                alpha = int(round(a * 255.0))
                if alpha == 0:
                    r = g = b = 0
                xor += bytes((b, g, r, alpha))
                if alpha < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        entries.append((w, h, header + bytes(xor) + bytes(mask)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = bytearray()
    for w, h, blob in entries:
        directory += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset + len(body))
        body += blob
    return directory + bytes(body)


# ---------------------------------------------------------------------------------------------
# The component cube, the family's common shape: an isometric box (faces sloping 1 in 2) whose
# top corner is at (cx, top), a across and h high on its sides.


def cube_faces(cx, top, a, h):
    half = a / 2.0
    top_face = Polygon([(cx, top), (cx + a, top + half), (cx, top + a), (cx - a, top + half)])
    left_face = Polygon([(cx - a, top + half), (cx, top + a), (cx, top + a + h), (cx - a, top + half + h)])
    right_face = Polygon([(cx, top + a), (cx + a, top + half), (cx + a, top + half + h), (cx, top + a + h)])
    return top_face, left_face, right_face


def draw_cube(img, cx, top, a, h, colours, line=1.0):
    """colours: top, left, right, edge (the light inner edges) and rim (the outline)."""
    top_face, left_face, right_face = cube_faces(cx, top, a, h)
    half = a / 2.0
    img.fill(Stroke([(cx, top), (cx + a, top + half), (cx + a, top + half + h), (cx, top + a + h),
                     (cx - a, top + half + h), (cx - a, top + half), (cx, top)], line * 2), colours["rim"])
    img.fill(top_face, linear_paint(lighter(colours["top"], 0.25), colours["top"], cx, top, cx, top + a))
    img.fill(left_face, linear_paint(colours["left"], darker(colours["left"], 0.12), cx - a, top, cx, top + a + h))
    img.fill(right_face, linear_paint(colours["right"], darker(colours["right"], 0.18), cx, top, cx + a, top + a + h))
    # The three edges that meet at the front corner catch the light.
    edge = Stroke([(cx - a + line, top + half + line / 2), (cx, top + a), (cx + a - line, top + half + line / 2)],
                  line) | Stroke([(cx, top + a), (cx, top + a + h - line)], line)
    img.fill(edge, colours["edge"], 0.9)


def letter_k():
    """A capital K in a unit square. The face it is put on slopes down to the right, so its arm
    reaches above the square: it would look like a small k otherwise."""
    return Union(rect(0.14, 0.1, 0.38, 0.9),
                 Polygon([(0.38, 0.40), (0.60, -0.08), (0.84, -0.08), (0.38, 0.68)]),
                 Polygon([(0.44, 0.52), (0.58, 0.36), (0.90, 0.9), (0.66, 0.9)]))


def k_on_left_face(cx, top, a, h, margin):
    """The letter K on the cube's left face, following the face's slope."""
    half = a / 2.0
    origin = (cx - a + margin * a, top + half + margin * half + margin * h)
    across = ((1 - 2 * margin) * a, (1 - 2 * margin) * half)
    down = (0.0, (1 - 2 * margin) * h)
    return OnFace(letter_k(), origin, across, down)


# ---------------------------------------------------------------------------------------------
# The pictures


def version_image():
    """The left panel's product picture: the component cube in the panel's own blues, quiet
    enough for the white product name and version written across it, placed in the panel's
    visible part (the panel ends 57 pixels into the picture)."""
    img = Image(64, 64, PANEL_BLUE)
    colours = {"top": (128, 178, 230), "left": (88, 140, 202), "right": (46, 92, 150),
               "edge": (196, 224, 250), "rim": (34, 72, 122)}
    cx, top, a, h = 35, 5, 19, 21
    draw_cube(img, cx, top, a, h, colours, line=1.0)
    img.fill(k_on_left_face(cx, top, a, h, 0.2), (220, 236, 252), 0.85)
    return img


CUBE_BLUES = {"top": (120, 182, 240), "left": (52, 120, 206), "right": (28, 78, 156),
              "edge": (206, 232, 255), "rim": (18, 44, 98)}


def application_icon(size):
    """The program's icon: the component cube with its K, in clear blues for any background."""
    img = Image(size, size)
    # Cube sizes per icon size, chosen so the edges fall on whole pixels.
    cx, top, a, h, line = {16: (8, 0.5, 7, 8, 1.0), 32: (16, 1, 15, 15, 1.0), 48: (24, 1.5, 22, 23, 1.5)}[size]
    draw_cube(img, cx, top, a, h, CUBE_BLUES, line=line)
    if size >= 32:
        img.fill(k_on_left_face(cx, top, a, h, 0.18), (255, 255, 255))
    return img


# The IDE discs: one colour per version, around the colour wheel in release order, and a mark
# of the version written in a 3 x 5 pixel font.
IDE_DISCS = [
    ("IdeD6.bmp", (0, 121, 107), "6"),
    ("IdeD7.bmp", (46, 125, 50), "7"),
    ("IdeD2005.bmp", (176, 118, 0), "05"),
    ("IdeD2006.bmp", (216, 84, 20), "06"),
    ("IdeD2007.bmp", (198, 40, 40), "07"),
    ("IdeD2009.bmp", (173, 20, 87), "09"),
    ("IdeD2010.bmp", (123, 31, 162), "10"),
    ("IdeXE.bmp", (57, 73, 171), "XE"),
    ("IdeXE2.bmp", (21, 101, 192), "XE2"),
    ("IdeXE3.bmp", (0, 131, 176), "XE3"),
]

FONT_3X5 = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "5": ["###", "#..", "##.", "..#", "##."],
    "6": [".##", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "9": ["###", "#.#", "###", "..#", "##."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "E": ["###", "#..", "##.", "#..", "###"],
}


def ide_icon(colour, mark):
    img = Image(16, 16)
    disc = Ellipse(8, 8, 7.6)
    img.fill(disc, darker(colour, 0.35))
    img.fill(Ellipse(8, 8, 6.6), linear_paint(lighter(colour, 0.35), darker(colour, 0.1), 4, 3, 12, 14))
    # A glint in the upper left keeps the disc from looking flat.
    img.fill(Ellipse(6.2, 5.0, 3.2, 1.8), (255, 255, 255), 0.25)
    width = 4 * len(mark) - 1
    x = 8 - width // 2 - (width % 2)
    for ch in mark:
        img.draw_pattern(x, 6, FONT_3X5[ch], {"#": (255, 255, 255)})
        x += 4
    return img


def draw_sign(img, shape, colour):
    """A task's sign over the cube: a dark rim, then the sign in a top-to-bottom gradient."""
    _, top, _, bottom = shape.bounds
    img.fill(shape, darker(colour, 0.45))
    img.fill(Inset(shape, 1.0), linear_paint(lighter(colour, 0.3), darker(colour, 0.05), 0, top, 0, bottom))


TASK_CUBE = (14, 6, 13, 12)  # cx, top, a, h: the cube fills the lower left of a task icon


def task_base():
    img = Image(32, 32)
    cx, top, a, h = TASK_CUBE
    draw_cube(img, cx, top, a, h, CUBE_BLUES, line=1.0)
    return img


def task_install():
    img = task_base()
    shape = Union(rect(20, 1, 28, 12.5), Polygon([(15.5, 12.5), (32.5, 12.5), (24, 22)]))
    draw_sign(img, shape, (52, 168, 64))
    return img


def task_uninstall():
    img = task_base()
    shape = Stroke([(19, 16), (29, 26)], 4.6) | Stroke([(29, 16), (19, 26)], 4.6)
    draw_sign(img, shape, (214, 40, 40))
    return img


def task_rebuild():
    img = task_base()
    cx, cy = 22.5, 9.5
    # Two arcs chasing each other round a circle, each ending in an arrow head.
    arcs = Annulus(cx, cy, 4.6, 8.2, 205, 335) | Annulus(cx, cy, 4.6, 8.2, 25, 155)
    shape = arcs | arrow_head(cx, cy, 6.4, 335) | arrow_head(cx, cy, 6.4, 155)
    draw_sign(img, shape, (236, 150, 24))
    return img


def arrow_head(cx, cy, r, angle):
    """A triangle across the circle of radius r at the angle, pointing along it clockwise."""
    t = math.radians(angle)
    px, py = cx + r * math.cos(t), cy + r * math.sin(t)
    nx, ny = math.cos(t), math.sin(t)  # outwards
    tx, ty = -ny, nx  # along the circle, clockwise on screen
    half, length = 3.8, 5.0
    return Polygon([(px + nx * half, py + ny * half), (px - nx * half, py - ny * half),
                    (px + tx * length, py + ty * length)])


def tree_group():
    """A parcel: a tan box seen from the front, its lid and a strip of tape."""
    img = Image(16, 16)
    rim = (110, 72, 34)
    img.fill(rect(1, 5, 15, 15), rim)
    img.fill(rect(2, 6, 14, 14), linear_paint((226, 186, 128), (196, 148, 86), 0, 6, 0, 14))
    img.fill(rect(0, 2, 16, 6), rim)
    img.fill(rect(1, 3, 15, 5), linear_paint((240, 206, 152), (222, 180, 120), 0, 3, 0, 5))
    img.fill(rect(7, 3, 9, 14), (250, 238, 214))
    img.fill(rect(4, 10, 6, 12), (150, 104, 56), 0.6)  # the address label
    return img


def tree_component():
    """A component: the blue cube, small."""
    img = Image(16, 16)
    draw_cube(img, 8, 1, 6, 7, CUBE_BLUES, line=1.0)
    return img


STATE_FRAME = (122, 170, 222)
STATE_TICK = (22, 56, 140)

# The tick, drawn pixel by pixel inside the box: smoothing blurs a mark this small.
TICK = [
    "........#",
    ".......##",
    "#.....###",
    "##...###.",
    "###.###..",
    ".#####...",
    "..###....",
    "...#.....",
]


def state_box(checked):
    """A check box of the tree: a light-blue frame around white, inside a one-pixel margin."""
    img = Image(15, 15)
    img.fill(rect(1, 1, 14, 14), STATE_FRAME)
    img.fill(rect(2, 2, 13, 13), (255, 255, 255))
    if checked:
        img.draw_pattern(3, 4, TICK, {"#": STATE_TICK})
    return img


def pictures():
    """Every picture: file name, image, and whether its outside is transparent magenta."""
    yield "VersionImage.bmp", version_image(), False
    for name, colour, mark in IDE_DISCS:
        yield name, ide_icon(colour, mark), True
    yield "TaskInstall.bmp", task_install(), True
    yield "TaskRebuild.bmp", task_rebuild(), True
    yield "TaskUninstall.bmp", task_uninstall(), True
    yield "TreeGroup.bmp", tree_group(), True
    yield "TreeComponent.bmp", tree_component(), True
    yield "StateUnchecked.bmp", state_box(False), True
    yield "StateChecked.bmp", state_box(True), True


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "resources", "pictures")
    os.makedirs(out, exist_ok=True)
    files = [(name, bmp_bytes(img, keyed)) for name, img, keyed in pictures()]
    files.append(("KVCLInstall.ico", ico_bytes([application_icon(s) for s in (16, 32, 48)])))
    for name, data in files:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(os.path.join("resources", "pictures", name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
