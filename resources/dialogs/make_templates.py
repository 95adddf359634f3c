#!/usr/bin/env python3
"""Writes the dialog templates (Qt Designer .ui files) from the compact descriptions below.

Each control carries its numeric id as the dynamic property "ctlId"; the dialogs find their
controls by it. Rows of cells go into a grid, so labels and fields line up in columns; the
buttons sit in a row of their own at the bottom right. Run it after changing a description;
with --check it only says whether the committed files are current.
"""
import sys
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
CHAR = 8  # pixels per character of a field's width


# Cells ---------------------------------------------------------------------------------

def L(text, buddy=None, id=None, width=None):
    return ("label", text, buddy, id, width)


def E(id, width=6):
    return ("edit", id, width)


def S(id, up, down, width=5):
    """An edit with its increment and decrement buttons."""
    return ("spin", id, up, down, width)


def C(id, text):
    return ("check", id, text)


def R(id, text):
    return ("radio", id, text)


def CB(id, width=14):
    return ("combo", id, width)


def LB(id, width=24, rows=8):
    return ("list", id, width, rows)


def G(title, rows, span=1):
    return ("group", title, rows, span)


def SPAN(cell, columns):
    return ("span", cell, columns)


def ROW(*cells):
    """Cells side by side in one grid cell, packed to the left."""
    return ("row", cells)


def B(id, text, default=False):
    return ("button", id, text, default)


EMPTY = ("empty",)


# Writing ------------------------------------------------------------------------------

class Writer:
    def __init__(self):
        self.out = []
        self.count = 0

    def line(self, depth, text):
        self.out.append("  " * depth + text)

    def unique(self, stem):
        self.count += 1
        return f"{stem}{self.count}"

    def prop(self, depth, name, kind, value, stdset=True):
        extra = "" if stdset else ' stdset="0"'
        self.line(depth, f'<property name="{name}"{extra}><{kind}>{value}</{kind}></property>')

    def widget(self, depth, cls, name, id=None, props=()):
        self.line(depth, f'<widget class="{cls}" name="{name}">')
        if id is not None:
            self.prop(depth + 1, "ctlId", "number", id, stdset=False)
        for p in props:
            self.prop(depth + 1, *p)

    def fixed_width(self, depth, chars):
        w = chars * CHAR + 12
        self.line(depth, f'<property name="minimumSize"><size><width>{w}</width>'
                         f'<height>0</height></size></property>')
        self.line(depth, f'<property name="maximumSize"><size><width>{w}</width>'
                         f'<height>16777215</height></size></property>')

    def cell(self, depth, cell):
        kind = cell[0]
        if kind == "label":
            _, text, buddy, id, width = cell
            name = f"c{id}" if id is not None else self.unique("label")
            self.widget(depth, "QLabel", name, id, [("text", "string", escape(text))])
            if buddy is not None:
                self.prop(depth + 1, "buddy", "cstring", f"c{buddy}")
            if width:
                self.fixed_width(depth + 1, width)
            self.line(depth, "</widget>")
        elif kind == "edit":
            _, id, width = cell
            self.widget(depth, "QLineEdit", f"c{id}", id)
            self.fixed_width(depth + 1, width)
            self.line(depth, "</widget>")
        elif kind == "spin":
            _, id, up, down, width = cell
            self.line(depth, f'<layout class="QHBoxLayout" name="{self.unique("spin")}">')
            self.prop(depth + 1, "spacing", "number", 1)
            self.line(depth + 1, "<item>")
            self.cell(depth + 2, E(id, width))
            self.line(depth + 1, "</item>")
            self.line(depth + 1, "<item>")
            self.line(depth + 2, f'<layout class="QVBoxLayout" name="{self.unique("steps")}">')
            self.prop(depth + 3, "spacing", "number", 0)
            for bid, decrement in ((up, "false"), (down, "true")):
                self.line(depth + 3, "<item>")
                self.widget(depth + 4, "IncButton", f"c{bid}", bid)
                self.prop(depth + 5, "decrement", "bool", decrement, stdset=False)
                self.line(depth + 4, "</widget>")
                self.line(depth + 3, "</item>")
            self.line(depth + 2, "</layout>")
            self.line(depth + 1, "</item>")
            self.line(depth + 1, "<item>")
            self.line(depth + 2, '<spacer name="%s"><property name="orientation">'
                                 '<enum>Qt::Horizontal</enum></property></spacer>'
                      % self.unique("fill"))
            self.line(depth + 1, "</item>")
            self.line(depth, "</layout>")
        elif kind in ("check", "radio"):
            _, id, text = cell
            cls = "QCheckBox" if kind == "check" else "QRadioButton"
            props = [("text", "string", escape(text))]
            if kind == "radio":
                # The dialog procedure keeps each group to one checked button itself, so several
                # groups can share a parent.
                props.append(("autoExclusive", "bool", "false"))
            self.widget(depth, cls, f"c{id}", id, props)
            self.line(depth, "</widget>")
        elif kind == "combo":
            _, id, width = cell
            self.widget(depth, "QComboBox", f"c{id}", id)
            self.fixed_width(depth + 1, width)
            self.line(depth, "</widget>")
        elif kind == "list":
            _, id, width, rows = cell
            self.widget(depth, "QListWidget", f"c{id}", id)
            w, h = width * CHAR + 16, rows * 18 + 6
            self.line(depth + 1, f'<property name="minimumSize"><size><width>{w}</width>'
                                 f'<height>{h}</height></size></property>')
            self.line(depth, "</widget>")
        elif kind == "group":
            _, title, rows, _span = cell
            self.widget(depth, "QGroupBox", self.unique("group"), None,
                        [("title", "string", escape(title))])
            self.grid(depth + 1, rows)
            self.line(depth, "</widget>")
        elif kind == "row":
            _, cells = cell
            self.line(depth, f'<layout class="QHBoxLayout" name="{self.unique("row")}">')
            for c in cells:
                self.line(depth + 1, "<item>")
                self.cell(depth + 2, c)
                self.line(depth + 1, "</item>")
            self.line(depth + 1, "<item>")
            self.line(depth + 2, '<spacer name="%s"><property name="orientation">'
                                 '<enum>Qt::Horizontal</enum></property></spacer>'
                      % self.unique("fill"))
            self.line(depth + 1, "</item>")
            self.line(depth, "</layout>")
        elif kind == "button":
            _, id, text, default = cell
            props = [("text", "string", escape(text))]
            if default:
                props.append(("default", "bool", "true"))
            else:
                props.append(("autoDefault", "bool", "false"))
            self.widget(depth, "QPushButton", f"c{id}", id, props)
            self.line(depth, "</widget>")
        else:
            raise ValueError(cell)

    def grid(self, depth, rows):
        self.line(depth, f'<layout class="QGridLayout" name="{self.unique("grid")}">')
        for r, row in enumerate(rows):
            col = 0
            for cell in row:
                span = 1
                if cell[0] == "span":
                    _, cell, span = cell
                elif cell[0] == "group":
                    span = cell[3]
                if cell[0] != "empty":
                    self.line(depth + 1, f'<item row="{r}" column="{col}" colspan="{span}">')
                    self.cell(depth + 2, cell)
                    self.line(depth + 1, "</item>")
                col += span
        self.line(depth, "</layout>")


def template(name, caption, rows, buttons):
    w = Writer()
    w.line(0, '<?xml version="1.0" encoding="UTF-8"?>')
    w.line(0, '<ui version="4.0">')
    w.line(1, f"<class>{name}</class>")
    w.widget(1, "QDialog", name, None, [("windowTitle", "string", escape(caption))])
    w.line(2, '<layout class="QVBoxLayout" name="page">')
    w.prop(3, "sizeConstraint", "enum", "QLayout::SetFixedSize")
    w.line(3, "<item>")
    w.grid(4, rows)
    w.line(3, "</item>")
    w.line(3, "<item>")
    w.line(4, '<layout class="QHBoxLayout" name="buttons">')
    w.line(5, "<item>")
    w.line(6, '<spacer name="push"><property name="orientation">'
              '<enum>Qt::Horizontal</enum></property></spacer>')
    w.line(5, "</item>")
    for b in buttons:
        w.line(5, "<item>")
        w.cell(6, b)
        w.line(5, "</item>")
    w.line(4, "</layout>")
    w.line(3, "</item>")
    w.line(2, "</layout>")
    w.line(1, "</widget>")
    w.line(1, "<customwidgets>")
    w.line(2, "<customwidget><class>IncButton</class><extends>QAbstractButton</extends>"
              "<header>incbtn</header></customwidget>")
    w.line(1, "</customwidgets>")
    w.line(1, "<resources/>")
    w.line(1, "<connections/>")
    w.line(0, "</ui>")
    return "\n".join(w.out) + "\n"


OK_CANCEL = [B(1, "OK", default=True), B(2, "Cancel")]


def bbt(label, bar, beat, tick, buddy=True):
    """A bar:beat:tick field group."""
    return [L(label, bar if buddy else None), E(bar, 4), E(beat, 3), E(tick, 4)]


TEMPLATES = {}


def define(name, caption, rows, buttons=OK_CANCEL):
    TEMPLATES[name] = template(name, caption, rows, buttons)


# The dialogs ----------------------------------------------------------------------------

define("METRONOME", "Metronome", [
    [G("Click", [[C(399, "&Accent")], [C(101, "&Record")], [C(102, "&Playback")],
                 [R(570, "&MIDI")], [R(571, "PC &Speaker")]]),
     G("Lead In", [[L("&Beats:", 103), S(103, 120, 121, 3)],
                   [SPAN(C(111, "Record"), 2)], [SPAN(C(112, "Playback"), 2)]])],
])

define("CONTROLS", "Controls", [
    [G("Pre-Play", [[C(105, "&Chase Controllers")], [C(106, "&Zero Continous Controllers")],
                    [C(580, "Send &Program Changes")], [C(581, "Send &Volume")],
                    [C(582, "Send P&an")]], span=2)],
    [G("Transport", [[C(117, "&Start Time:"), E(124, 4), E(125, 3), E(126, 4)],
                     [C(118, "S&top Time:"), E(127, 4), E(128, 3), E(129, 4)],
                     [C(119, "Auto &Rewind")]]),
     G("Punch", [[C(107, "&Enable")],
                 bbt("&In Time:", 108, 109, 116),
                 bbt("&Out Time:", 113, 114, 115)])],
])

define("CHANFILTER", "Channel Filter", [
    [G("Record Channels",
       [[C(101 + row * 4 + col, f"&{row * 4 + col + 1:X}" if row * 4 + col < 9
           else str(row * 4 + col + 1)) for col in range(4)] for row in range(4)])],
])

define("SMPTE", "SMPTE Display", [
    [G("Frame Rate", [[R(101, "&30 FPS")], [R(102, "&25 FPS")], [R(103, "2&4 FPS")]]),
     G("Format", [[R(105, "&Relative Format")], [R(106, "&Absolute Format")]])],
])

define("TAP", "Tap Tempo", [
    [L("Tap &Track:", 132), S(132, 373, 374, 3)],
    [SPAN(G("Beat", [[R(375, "&1"), R(376, "&2"), R(377, "&4")],
                     [R(378, "&8"), R(379, "1&6"), R(380, "&32")]]), 2)],
])

define("USER_SETUP", "User Setup", [
    [SPAN(C(101, "Save &Layout on Exit"), 2)],
    [SPAN(C(102, "Save &Settings on Exit"), 2)],
    [SPAN(C(103, "&Auto-Save Song"), 2)],
    [L("Auto-Save &Time:", 104), E(104, 3), L("minutes")],
])

define("QUANTIZE", "Quantize", [
    [G("Grid", [[R(140, "32"), R(141, "32T"), R(142, "16"), R(143, "16T")],
                [R(144, "8"), R(145, "8T"), R(146, "4"), R(147, "4T")],
                [R(148, "2"), R(149, "2T"), R(150, "1")],
                [SPAN(R(151, "&Other"), 2), SPAN(E(160, 4), 2)]]),
     G("Method", [[R(180, "Note &Coherent")], [R(181, "&Note On Only")],
                  [R(182, "&Duration")]])],
    [SPAN(ROW(L("&Strength:", 505), E(505, 4), L("%")), 2)],
])

define("SWING", "Swing Quantize", [
    [G("Amount", [[S(101, 102, 103, 4), L("%")]]),
     G("Beat", [[R(104, "&Half")], [R(105, "&Quarter")], [R(106, "&Eighth")]])],
])

define("HUMANIZE", "Humanize", [
    [L("&Velocity Range", 197), S(197, 190, 191, 4)],
    [L("&Position Range", 196), S(196, 192, 193, 4)],
    [L("&Duration Range", 182), S(182, 194, 195, 4)],
])

define("SLIDE", "Slide", [
    [L("Bars"), L("Beats"), L("Ticks")],
    [E(131, 4), E(132, 3), E(133, 4)],
    [SPAN(G("Direction", [[R(200, "&Forward"), R(201, "&Reverse")]]), 3)],
])

define("LENGTH", "Length", [
    [L("&Time:", 196), S(196, 192, 193, 4), L("%")],
    [L("&Duration:", 182), S(182, 194, 195, 4), L("%")],
])

define("RECHANNEL", "Rechannel", [
    [L("Channel:", 210), S(210, 211, 212, 3)],
])

define("TRANSPOSE", "Transpose", [
    [R(440, "&Amount:"), S(213, 214, 215, 4)],
    [R(441, "&From"), S(456, 457, 458, 5), L("to"), S(450, 451, 452, 5)],
    [L("To"), S(459, 460, 461, 5), L("to"), S(453, 454, 455, 5)],
])

define("REMAP", "Controller Remap", [
    [G("Source", [[R(350, "Controller")], [LB(358, 22, 6)], [R(351, "After touch")],
                  [R(352, "Pitch Bend")]]),
     G("Destination", [[R(354, "Controller")], [LB(359, 22, 6)], [R(355, "After touch")],
                       [R(356, "Pitch Bend")]])],
])

define("PASTE", "Paste", [
    [L("&Repeats:", 130), E(130, 4)],
    [SPAN(C(134, "&Merge"), 2)],
    [L("&At:", 131), E(131, 4), E(132, 3), E(133, 4)],
])

define("KEYSELECT", "Key", [
    [LB(100, 22, 12)],
])

define("MIDI_FILE_OPTIONS", "MIDI File Options", [
    [C(134, "&Merge")],
    [C(558, "Keep &Tempo Changes")],
    [C(559, "Keep Meter &Changes")],
], [B(1, "Continue", default=True)])

define("EXPORT", "Options", [
    [R(101, "&Selected Tracks Only")],
    [R(102, "&All Tracks")],
    [C(104, "Save &Tempo Changes")],
    [C(105, "Save &Meter Changes")],
], [B(1, "Continue", default=True)])

define("POSITION", "Locate Position", [
    [L("Bar"), L("Beat"), L("Tick")],
    [E(131, 4), E(132, 3), E(133, 4)],
])

define("TIME", "Locate Time", [
    [L("Hours"), L("Minutes"), L("Seconds"), L("Frames")],
    [E(141, 3), E(142, 3), E(143, 3), E(144, 3)],
])

define("ABOUTBOX", "About Morvane", [
    [L("Morvane")],
    [L("", id=100, width=24)],
    [L("A multi-track MIDI sequencer")],
], [B(1, "OK", default=True)])

define("METER", "Meter", [
    [L("&Beats:", 132), S(132, 373, 374, 2)],
    [SPAN(G("Beat Length", [[R(375, "1"), R(376, "2"), R(377, "4")],
                            [R(378, "8"), R(379, "16"), R(380, "32")]]), 2)],
])

define("TRKSTATUS", "Track Status", [
    [R(410, "&Play")],
    [R(411, "&Mute")],
])

define("TRKNAME", "Track Name", [
    [L("&Name:", 393), E(393, 20)],
])

define("TRKSELECT", "Track Select", [
    [LB(100, 24, 12)],
])

define("STRIP", "Strip", [
    [G("Event Type", [[R(430, "&Note")], [R(431, "Channel &After Touch")],
                      [R(432, "&Key After Touch")], [R(433, "Pitch &Bend")],
                      [R(434, "&Control Change")], [R(435, "&Program Change")],
                      [R(436, "&System Exclusive")]])],
    [ROW(L("C&hannel", 210), CB(210, 6))],
])


def filter_row(label, relation, a, b, steps, value_label=None):
    return [L(label, relation), CB(relation, 12),
            L(value_label[0], a, value_label[1]) if value_label else EMPTY,
            S(a, steps, steps + 1, 5), L("and"), S(b, steps + 2, steps + 3, 5)]


define("EVTFILTER", "Event Filter", [
    [L("&Event", 101), SPAN(CB(101, 16), 3)],
    filter_row("Data &1", 102, 106, 107, 201, ("Pitch", 117)),
    filter_row("Data &2", 103, 108, 109, 301, ("Velocity", 118)),
    filter_row("&Duration", 104, 110, 111, 401, ("Ticks", 119)),
    filter_row("&Channel", 105, 112, 113, 501, ("Channel", 120)),
    [SPAN(ROW(C(121, "Beat"), L("&From", 114), E(114, 3), L("&To", 115), E(115, 3),
              L("&Window", 116), E(116, 5)), 6)],
], [B(13, "&New"), B(1, "OK", default=True), B(2, "Cancel")])


def file_template(name, caption, song):
    rows = [
        [SPAN(ROW(L("File &Name:", 490), E(490, 30)), 2)],
        [SPAN(L("", id=472, width=40), 2)],
        [L("&Files:", 470), L("&Directories:", 471)],
        [LB(470, 18, 9), LB(471, 18, 9)],
    ]
    if song:
        rows.append([SPAN(G("File Type", [[R(480, "*.SNG"), R(481, "*.MID")]]), 2)])
    define(name, caption, rows)


file_template("SongOpen", "Open Song or MIDI File", True)
file_template("FileOpen", "Open File", False)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in TEMPLATES.items():
        path = HERE / f"{name}.ui"
        if path.exists() and path.read_text() == text:
            continue
        stale.append(path.name)
        if not check:
            path.write_text(text)
    if check and stale:
        print("out of date (run make_templates.py):", " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
