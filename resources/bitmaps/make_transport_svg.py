#!/usr/bin/env python3
"""Writes the transport bar's artwork as SVG files: the five buttons (up, down and, where the
bar greys them, gray) and the meter box, for each bitmap set. Run it from anywhere; it
rewrites the .svg files beside itself. Standard library only."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Logical pixel sizes of each set: buttons, meter box.
SETS = {
    "640x350": {"button": (36, 21), "meter": (44, 21), "meter_name": "EGAMeter"},
    "640x480": {"button": (44, 32), "meter": (44, 32), "meter_name": "VGAMeter"},
    "800x600": {"button": (56, 40), "meter": (52, 40), "meter_name": "Meter600"},
}
# The divider of the meter box sits between the numerator and the denominator rows.
METER_DIVIDER = {"640x350": 10.5, "640x480": 15.5, "800x600": 19.5}

FACE, FACE_DOWN = "#c8c8c8", "#b4b4b4"
LIGHT, SHADOW, DARK = "#ffffff", "#808080", "#303030"
GLYPHS = {"RECORD": "#c81e1e", "PLAY": "#178a2a", "REWIND": "#1f3f8f", "FF": "#1f3f8f",
          "STOP": "#202020"}
GRAY_GLYPH, GRAY_EMBOSS = "#8c8c8c", "#f4f4f4"


def bevel(w, h, down):
    """A raised (or, down, sunken) button face with a one-pixel frame."""
    tl, br = (SHADOW, LIGHT) if down else (LIGHT, SHADOW)
    face = FACE_DOWN if down else FACE
    return (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="{face}" '
            f'stroke="{DARK}" stroke-width="1"/>'
            f'<path d="M1.5 {h - 2} V1.5 H{w - 2}" fill="none" stroke="{tl}" stroke-width="1"/>'
            f'<path d="M2 {h - 1.5} H{w - 1.5} V2" fill="none" stroke="{br}" stroke-width="1"/>')


def glyph(kind, w, h, dx, colour):
    """The symbol of a button, centred, in a square of side s."""
    s = round(min(w, h) * 0.5)
    cx, cy = w / 2 + dx, h / 2 + dx
    x0, y0, x1, y1 = cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2
    if kind == "RECORD":
        return f'<circle cx="{cx}" cy="{cy}" r="{s / 2}" fill="{colour}"/>'
    if kind == "PLAY":
        return f'<path d="M{x0 + s * 0.15} {y0} L{x1} {cy} L{x0 + s * 0.15} {y1} Z" fill="{colour}"/>'
    if kind == "STOP":
        k = s * 0.85
        return (f'<rect x="{cx - k / 2}" y="{cy - k / 2}" width="{k}" height="{k}" '
                f'fill="{colour}"/>')
    if kind == "FF":
        return (f'<path d="M{cx - s * 0.6} {y0} L{cx} {cy} L{cx - s * 0.6} {y1} Z '
                f'M{cx} {y0} L{cx + s * 0.6} {cy} L{cx} {y1} Z" fill="{colour}"/>')
    # REWIND: a bar and two triangles pointing back to the start.
    bar = s * 0.14
    return (f'<rect x="{cx - s * 0.75}" y="{y0}" width="{bar}" height="{s}" fill="{colour}"/>'
            f'<path d="M{cx} {y0} L{cx - s * 0.6 + bar} {cy} L{cx} {y1} Z '
            f'M{cx + s * 0.6} {y0} L{cx} {cy} L{cx + s * 0.6} {y1} Z" fill="{colour}"/>')


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}" shape-rendering="geometricPrecision">{body}</svg>\n')


def button(kind, state, w, h):
    down = state == "DOWN"
    body = bevel(w, h, down)
    if state == "GRAY":
        body += glyph(kind, w, h, 1, GRAY_EMBOSS) + glyph(kind, w, h, 0, GRAY_GLYPH)
    else:
        body += glyph(kind, w, h, 1 if down else 0, GLYPHS[kind])
    return svg(w, h, body)


def meter(w, h, divider):
    body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="#ffffff" '
            f'stroke="{SHADOW}" stroke-width="1"/>'
            f'<path d="M1.5 {h - 1.5} V1.5 H{w - 1.5}" fill="none" stroke="{DARK}" stroke-width="1"/>'
            f'<path d="M5 {divider} H{w - 5}" stroke="{DARK}" stroke-width="1"/>')
    return svg(w, h, body)


def main():
    for name, s in SETS.items():
        w, h = s["button"]
        for kind in GLYPHS:
            states = ["UP", "DOWN"] + ([] if kind in ("REWIND", "STOP") else ["GRAY"])
            for state in states:
                with open(os.path.join(HERE, f"{kind}{name}{state}.svg"), "w") as f:
                    f.write(button(kind, state, w, h))
        mw, mh = s["meter"]
        with open(os.path.join(HERE, f'{s["meter_name"]}.svg'), "w") as f:
            f.write(meter(mw, mh, METER_DIVIDER[name]))


if __name__ == "__main__":
    main()
