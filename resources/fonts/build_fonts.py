#!/usr/bin/python3
"""Builds Morvane's two font files.

morvane-music.otf, family "Morvane Music": the music font of the staff window and of
printing. Its glyphs come from LilyPond's Emmentaler (OFL-1.1, Debian package lilypond-fonts),
looked up by glyph name, moved to the code points the notation draws with, and placed in one
cell whose height is the em: ascent 750, descent 750 units of 1500, so a font of pixel size h
has a cell h pixels high whose vertical middle (the baseline) is the staff's middle line. One
staff space is 250 units (h / 6), as in Emmentaler. The widest glyph is the staff-lines tile.

morvane-notes.otf, family "Morvane Notes": the tool-glyph font whose characters label the
buttons of the tool palettes, drawn here from rectangles, ellipses and polygons.

Run: /usr/bin/python3 resources/fonts/build_fonts.py [--out FOLDER] [emmentaler-NN.otf]
Needs python3-fonttools. The outputs are committed beside this script.
"""

import glob
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
SPACE = 250  # one staff space in font units
MUSIC_UPM = 1500
TILE_WIDTH = 1000  # four staff spaces: the widest glyph, so max width = tile width
LINE_HALF = 20  # half the thickness of a staff line

# code point: (Emmentaler glyph, vertical shift in staff spaces, space before, space after)
MUSIC_GLYPHS = {
    0x1B: ("accidentals.natural", 0, 0, 60),
    0x1C: ("accidentals.sharp", 0, 0, 60),
    0x1D: ("accidentals.flat", 0, 0, 60),
    0x1E: ("dots.dot", 0, 70, 40),
    0x20: ("clefs.G", -1, 20, 40),  # the spiral on the second line from the bottom
    0x21: ("clefs.F", 1, 20, 40),  # the dots round the second line from the top
    0x22: ("noteheads.s0", 0, 0, 0),
    0x24: ("noteheads.s2", 0, 0, 0),  # note metrics: w is its width
    0x29: ("noteheads.s2", 0, 0, 0),
    0x2A: ("noteheads.s1", 0, 0, 0),
    0x2C: ("rests.0", 1, 0, 0),  # hangs from the second line from the top
    0x2D: ("rests.1", 0, 0, 0),  # sits on the middle line
    0x2E: ("rests.2", 0, 0, 0),
    0x2F: ("rests.3", 0, 0, 0),
    0x40: ("rests.4", 0, 0, 0),
    0x41: ("rests.5", 0, 0, 0),
    0x42: ("rests.6", 0, 0, 0),
}
# Flags are drawn at (stem x - h/6, free end - h/2): the stem stands one staff space into
# the glyph and its free end is on the baseline.
FLAGS = {0x25: "flags.u3", 0x26: "flags.u4", 0x27: "flags.u5", 0x28: "flags.u6",
         0x3C: "flags.d3", 0x3D: "flags.d4", 0x3E: "flags.d5", 0x3F: "flags.d6"}
# Time signature digits fill the top two staff spaces of the cell.
DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def find_emmentaler():
    found = sorted(glob.glob("/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"))
    if not found:
        sys.exit("emmentaler-20.otf not found: install the Debian package lilypond-fonts")
    return found[-1]


def charstring(draw, width):
    pen = T2CharStringPen(width, None)
    draw(pen)
    return pen.getCharString()


def copy_glyph(glyphs, name, dx, dy):
    def draw(pen):
        glyphs[name].draw(TransformPen(pen, (1, 0, 0, 1, dx, dy)))
    return draw


def ink_bounds(glyphs, name):
    pen = BoundsPen(glyphs)
    glyphs[name].draw(pen)
    return pen.bounds


def staff_tile(pen):
    for k in range(-2, 3):
        y = k * SPACE
        rect(pen, 0, y - LINE_HALF, TILE_WIDTH, y + LINE_HALF)


def rect(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.lineTo((x1, y1))
    pen.lineTo((x0, y1))
    pen.closePath()


def music_font(source):
    src = TTFont(source)
    glyphs = src.getGlyphSet()
    order = [".notdef"]
    strings = {".notdef": charstring(lambda p: None, 500)}
    cmap = {}
    widths = {".notdef": 500}

    def add(code, name, draw, width):
        order.append(name)
        strings[name] = charstring(draw, width)
        widths[name] = width
        cmap[code] = name

    add(0x1F, "staff.tile", staff_tile, TILE_WIDTH)
    for code, (name, shift, before, after) in MUSIC_GLYPHS.items():
        x0, _, x1, _ = ink_bounds(glyphs, name)
        dx = before - min(x0, 0)
        width = int(round(dx + x1 + after))
        if code in (0x22, 0x24, 0x29, 0x2A):
            width = glyphs[name].width
        add(code, "m%02x" % code, copy_glyph(glyphs, name, dx, shift * SPACE), width)
    for code, name in FLAGS.items():
        _, _, x1, _ = ink_bounds(glyphs, name)
        add(code, "m%02x" % code, copy_glyph(glyphs, name, SPACE, 0), int(round(SPACE + x1)))
    for i, name in enumerate(DIGITS):
        add(0x30 + i, name, copy_glyph(glyphs, name, 0, SPACE), glyphs[name].width)
    assert max(widths.values()) == TILE_WIDTH, "the staff tile must be the widest glyph"

    return make_font(MUSIC_UPM, 750, 750, order, cmap, strings, widths, "Morvane Music", {
        "copyright": "Copyright (c) 1996-2017 The LilyPond authors (lilypond.org), with "
                     "Reserved Font Names \"Emmentaler\" and \"Feta\". Rearranged for Morvane.",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font "
                              "License, Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })


def make_font(upm, ascent, descent, order, cmap, strings, widths, family, names):
    """A CFF font of the glyphs, its cell ascent + descent units high."""
    fb = FontBuilder(upm, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    ps_name = family.replace(" ", "") + "-Regular"
    fb.setupCFF(ps_name, {"FullName": family}, strings, {})
    fb.setupHorizontalMetrics({n: (widths[n], 0) for n in order})
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable(dict(names, familyName=family, styleName="Regular"))
    fb.setupOS2(version=4, sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, fsSelection=0x40 | 0x80)
    fb.setupPost()
    return fb


# ---- The tool-glyph font --------------------------------------------------------------
NOTES_UPM = 1000


def poly(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def ellipse(pen, cx, cy, rx, ry, angle=0.0, clockwise=False):
    """An ellipse from four cubic arcs; clockwise ones cut holes in counter-clockwise ones."""
    k = 0.5523
    ca, sa = math.cos(angle), math.sin(angle)

    def at(x, y):
        return (cx + x * ca - y * sa, cy + x * sa + y * ca)

    pts = [(rx, 0), (0, ry), (-rx, 0), (0, -ry)]
    if clockwise:
        pts = [(rx, 0), (0, -ry), (-rx, 0), (0, ry)]
    pen.moveTo(at(*pts[0]))
    for i in range(4):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % 4]
        c1 = (x0 - k * y0 / ry * rx if ry else x0, y0 + k * x0 / rx * ry if rx else y0)
        c2 = (x1 + k * y1 / ry * rx if ry else x1, y1 - k * x1 / rx * ry if rx else y1)
        if clockwise:
            c1 = (x0 + k * y0 / ry * rx, y0 - k * x0 / rx * ry)
            c2 = (x1 - k * y1 / ry * rx, y1 + k * x1 / rx * ry)
        pen.curveTo(at(*c1), at(*c2), at(x1, y1))
    pen.closePath()


def bar(pen, x0, y0, x1, y1, half=35):
    """A thick straight stroke from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1
    ox, oy = -dy / n * half, dx / n * half
    poly(pen, [(x0 + ox, y0 + oy), (x0 - ox, y0 - oy), (x1 - ox, y1 - oy), (x1 + ox, y1 + oy)])


def frame(pen, x0, y0, x1, y1, t=40):
    rect(pen, x0, y0, x1, y1)
    poly(pen, [(x0 + t, y0 + t), (x0 + t, y1 - t), (x1 - t, y1 - t), (x1 - t, y0 + t)])


def note(pen, flags=0, filled=True, stem=True, head_x=330):
    angle = math.radians(20)
    ellipse(pen, head_x, 180, 150, 100, angle)
    if not filled:
        ellipse(pen, head_x, 180, 95, 50, angle, clockwise=True)
    if stem:
        rect(pen, head_x + 112, 200, head_x + 152, 820)
        for i in range(flags):
            y = 820 - i * 110
            poly(pen, [(head_x + 152, y), (head_x + 152, y - 80), (head_x + 300, y - 230),
                       (head_x + 300, y - 150)])


def arrow_up(pen, x, y0, y1, head=110):
    rect(pen, x - 35, y0, x + 35, y1 - head)
    poly(pen, [(x - head, y1 - head), (x + head, y1 - head), (x, y1)])


def arrow_down(pen, x, y0, y1, head=110):
    rect(pen, x - 35, y0 + head, x + 35, y1)
    poly(pen, [(x - head, y0 + head), (x, y0), (x + head, y0 + head)])


def pointer(pen):
    poly(pen, [(250, 850), (250, 150), (420, 320), (560, 40), (650, 90), (510, 370),
               (740, 370)])


def pencil(pen):
    poly(pen, [(180, 120), (300, 160), (820, 680), (720, 780), (200, 260)])
    poly(pen, [(760, 820), (860, 720), (900, 760), (800, 860)])


def eraser(pen):
    poly(pen, [(150, 380), (480, 710), (820, 370), (490, 40)])
    poly(pen, [(200, 380), (490, 90), (640, 240), (350, 530)])
    rect(pen, 120, 20, 880, 60)


def track(pen):
    for i, y in enumerate((660, 440, 220)):
        rect(pen, 120, y, 220, y + 100)
        rect(pen, 280, y, 880, y + 100)


def channel(pen):
    ellipse(pen, 500, 430, 380, 380)
    ellipse(pen, 500, 430, 320, 320, clockwise=True)
    for a in (180, 135, 90, 45, 0):
        r = math.radians(a)
        ellipse(pen, 500 + 200 * math.cos(r), 430 + 200 * math.sin(r) - 40, 45, 45)


def velocity(pen):
    for i, h in enumerate((260, 480, 700)):
        rect(pen, 170 + i * 240, 80, 330 + i * 240, 80 + h)


def grid(pen):
    for x in (330, 660):
        rect(pen, x - 30, 80, x + 30, 880)
    for y in (320, 640):
        rect(pen, 100, y - 30, 900, y + 30)


def options(pen):
    frame(pen, 150, 120, 850, 820)
    poly(pen, [(270, 480), (350, 560), (450, 440), (700, 720), (780, 640), (450, 290)])


def dot(pen):
    ellipse(pen, 500, 420, 170, 170)


def triplet(pen):
    for x in (220, 500, 780):
        ellipse(pen, x, 250, 100, 100)
    rect(pen, 120, 640, 880, 690)
    rect(pen, 120, 500, 170, 690)
    rect(pen, 830, 500, 880, 690)


def legato(pen):
    rect(pen, 100, 400, 900, 500)


def staccato(pen):
    ellipse(pen, 500, 450, 110, 110)
    rect(pen, 100, 200, 900, 260)


def lock(pen):
    rect(pen, 200, 60, 800, 500)
    ellipse(pen, 500, 560, 230, 260)
    ellipse(pen, 500, 560, 160, 190, clockwise=True)


def zoom(pen):
    ellipse(pen, 420, 540, 280, 280)
    ellipse(pen, 420, 540, 210, 210, clockwise=True)
    bar(pen, 600, 340, 860, 80, 60)


def vertical_arrows(pen):
    arrow_up(pen, 500, 470, 900)
    arrow_down(pen, 500, 0, 430)


def magnet(pen):
    poly(pen, [(150, 850), (350, 850), (350, 400), (650, 400), (650, 850), (850, 850),
               (850, 200), (150, 200)])
    rect(pen, 150, 750, 350, 850)


def empty_box(pen):
    frame(pen, 150, 100, 850, 800)


def limit(pen):
    rect(pen, 100, 830, 900, 880)
    rect(pen, 100, 20, 900, 70)
    arrow_down(pen, 500, 520, 830)
    arrow_up(pen, 500, 70, 380)


def invert(pen):
    arrow_up(pen, 320, 80, 850)
    arrow_down(pen, 680, 80, 850)


def scale(pen):
    bar(pen, 150, 150, 760, 760)
    poly(pen, [(850, 850), (560, 820), (820, 560)])
    rect(pen, 100, 100, 300, 140)


def smooth(pen):
    points = [(100 + i * 20, 450 + 300 * math.sin(i / 40 * 2 * math.pi)) for i in range(41)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        bar(pen, x0, y0, x1, y1, 40)


def thin(pen):
    for i in range(4):
        rect(pen, 150 + i * 220, 80, 230 + i * 220, 560 if i % 2 else 800)


def delete(pen):
    bar(pen, 180, 120, 820, 780, 60)
    bar(pen, 180, 780, 820, 120, 60)


def fit(pen):
    rect(pen, 100, 100, 150, 800)
    rect(pen, 850, 100, 900, 800)
    rect(pen, 300, 420, 700, 480)
    poly(pen, [(170, 450), (320, 580), (320, 320)])
    poly(pen, [(830, 450), (680, 320), (680, 580)])


# Character: (glyph, what it labels). Staff palette, note-editor palette and lane palettes
# share one set: T S J N 9 8 : ; 6 5 1 2 3 4 O 7 = D < C > (staff), 0 K Q A B (note editor),
# F E I D (lanes); G H L M label the lane tools given no letter: smooth, thin, delete, fit.
TOOL_GLYPHS = {
    "T": (pointer, "select"),
    "S": (pencil, "edit"),
    "J": (eraser, "erase"),
    "N": (track, "track"),
    "9": (channel, "channel"),
    "8": (velocity, "velocity"),
    "0": (grid, "quantize"),
    ":": (grid, "resolution"),
    ";": (options, "options"),
    "6": (lambda p: note(p, filled=False, stem=False), "whole"),
    "5": (lambda p: note(p, filled=False), "half"),
    "1": (lambda p: note(p), "quarter"),
    "2": (lambda p: note(p, 1), "eighth"),
    "3": (lambda p: note(p, 2), "sixteenth"),
    "4": (lambda p: note(p, 3), "thirty-second"),
    "O": (lambda p: note(p, 4), "sixty-fourth"),
    "K": (lambda p: (note(p, head_x=250), rect(p, 620, 100, 900, 140),
                     rect(p, 620, 100, 660, 500), rect(p, 860, 100, 900, 500)), "step entry"),
    "7": (dot, "dotted"),
    "Q": (triplet, "triplet"),
    "A": (legato, "legato"),
    "B": (staccato, "staccato"),
    "C": (lock, "lock"),
    "=": (zoom, "zoom"),
    "D": (vertical_arrows, "constrain / shift"),
    "<": (magnet, "snap"),
    ">": (empty_box, "reserved"),
    "F": (limit, "limit"),
    "E": (invert, "invert"),
    "I": (scale, "scale"),
    "G": (smooth, "smooth"),
    "H": (thin, "thin"),
    "L": (delete, "delete"),
    "M": (fit, "fit"),
}


def notes_font():
    order = [".notdef", "space"]
    strings = {".notdef": charstring(lambda p: None, 1000),
               "space": charstring(lambda p: None, 1000)}
    cmap = {0x20: "space"}
    for char, (draw, _) in TOOL_GLYPHS.items():
        name = "tool%02x" % ord(char)
        order.append(name)
        strings[name] = charstring(draw, 1000)
        cmap[ord(char)] = name
    widths = {name: 1000 for name in order}
    return make_font(NOTES_UPM, 900, 100, order, cmap, strings, widths, "Morvane Notes",
                     {"copyright": "Drawn for Morvane."})


# A fixed date (2026-01-01) in the head table, so the same sources build the same bytes.
FIXED_TIMESTAMP = 3849984000


def save(builder, path):
    builder.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.font.recalcTimestamp = False
    builder.save(path)


def main():
    args = sys.argv[1:]
    out = HERE
    if len(args) >= 2 and args[0] == "--out":
        out = args[1]
        args = args[2:]
    source = args[0] if args else find_emmentaler()
    save(music_font(source), os.path.join(out, "morvane-music.otf"))
    save(notes_font(), os.path.join(out, "morvane-notes.otf"))


if __name__ == "__main__":
    main()
