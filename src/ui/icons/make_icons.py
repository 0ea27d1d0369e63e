#!/usr/bin/env python3
"""Writes Scorvia's toolbar and panel pictures as SVG files next to this script.

The pictures share one grid (32 x 32, strokes 2 units, round caps) and one palette so they read as
one set on the black toolbar. Edit a picture here and run the script again; the SVG files are
committed so the build needs no Python.
"""

import pathlib

HERE = pathlib.Path(__file__).resolve().parent

INK = "#ECEFF3"      # main strokes
DIM = "#5B6068"      # disabled and "off" parts
GREEN = "#3FCB6E"
RED = "#F0524F"
BLUE = "#4EA8FF"
CYAN = "#5FE3E8"
AMBER = "#F5B83D"
MAGENTA = "#E25FC9"


def svg(body, size=32):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n{body}\n</svg>\n')


def stroke(c, w=2, fill="none"):
    return f'fill="{fill}" stroke="{c}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def slash(c=RED):
    return f'<path d="M6 26 L26 6" {stroke(c, 2.6)}/>'


# --- run and playback -----------------------------------------------------------------------

def start(c):
    return svg(f'<circle cx="16" cy="16" r="13" fill="{c}"/>'
               f'<path d="M12.5 9.5 L23 16 L12.5 22.5 Z" fill="#0B0D10" stroke="#0B0D10" '
               f'stroke-width="1.5" stroke-linejoin="round"/>')


def stop(c):
    return svg(f'<rect x="5" y="5" width="22" height="22" rx="4" fill="{c}"/>'
               f'<rect x="11" y="11" width="10" height="10" rx="1.5" fill="#0B0D10"/>')


def play_music(c, accent):
    return svg(f'<path d="M9 22 V7 L23 4 V19" {stroke(c)}/>'
               f'<path d="M9 10.5 L23 7.5" {stroke(c, 3)}/>'
               f'<ellipse cx="6.3" cy="22.5" rx="3.6" ry="2.7" transform="rotate(-20 6.3 22.5)" fill="{c}"/>'
               f'<ellipse cx="20.3" cy="19.5" rx="3.6" ry="2.7" transform="rotate(-20 20.3 19.5)" fill="{c}"/>'
               f'<path d="M21 23 L29 27.5 L21 32 Z" transform="translate(0 -3)" fill="{accent}"/>')


# --- keyboard pictures ----------------------------------------------------------------------

def keyboard(c, lit=None, dot=None, black=None):
    """A three-octave-looking strip of five white keys with black keys between."""
    black = black or c
    body = f'<rect x="3" y="7" width="26" height="19" rx="2" {stroke(c, 1.6)}/>'
    for x in (8.2, 13.4, 18.6, 23.8):
        body += f'<path d="M{x} 7 V26" {stroke(c, 1.2)}/>'
    if lit is not None:
        x = 3 + 5.2 * lit
        body += f'<rect x="{x + 0.9}" y="16" width="3.4" height="9" rx="0.8" fill="{lit_colour(c)}"/>'
    for x in (6.6, 11.8, 21.2):
        body += f'<rect x="{x}" y="7" width="3.2" height="10" rx="0.6" fill="{black}"/>'
    if dot is not None:
        body += f'<circle cx="{3 + 5.2 * dot + 2.6}" cy="22.5" r="2" fill="{BLUE}"/>'
    return svg(body)


def lit_colour(c):
    return CYAN if c == INK else DIM


def piano(c):
    return keyboard(c)


# --- statistics -------------------------------------------------------------------------------

def stats(c, bars):
    body = f'<path d="M4 27 H28" {stroke(c)}/>'
    xs = (7, 13, 19, 25)
    hs = (9, 15, 11, 19)
    for x, h, col in zip(xs, hs, bars):
        body += f'<rect x="{x - 2.2}" y="{25 - h}" width="4.4" height="{h}" rx="1" fill="{col}"/>'
    return svg(body)


# --- modes --------------------------------------------------------------------------------------

def mode_learn():
    # An open book: the learning mode waits on each chord.
    return svg(f'<path d="M16 9 C12 6.5 7.5 6 3.5 7 V25 C7.5 24 12 24.5 16 27 Z" '
               f'{stroke(AMBER, 1.8, fill="#3A2C10")}/>'
               f'<path d="M16 9 C20 6.5 24.5 6 28.5 7 V25 C24.5 24 20 24.5 16 27 Z" '
               f'{stroke(AMBER, 1.8, fill="#3A2C10")}/>'
               f'<path d="M7 12 C9 11.6 11 11.8 13 12.6 M7 16 C9 15.6 11 15.8 13 16.6 '
               f'M19 12.6 C21 11.8 23 11.6 25 12 M19 16.6 C21 15.8 23 15.6 25 16" {stroke(AMBER, 1.2)}/>')


def mode_play():
    # A note with chevrons: the play mode never waits.
    return svg(f'<path d="M11 22 V6" {stroke(INK)}/>'
               f'<ellipse cx="7.6" cy="22.4" rx="4" ry="3" transform="rotate(-20 7.6 22.4)" fill="{INK}"/>'
               f'<path d="M11 6 C13 9 17 10 16 15" {stroke(INK, 1.8)}/>'
               f'<path d="M18 10 L24 16 L18 22 M23 10 L29 16 L23 22" {stroke(GREEN, 2.4)}/>')


def mode_guide():
    # A note that sounds: the guide mode plays the piece while the player plays along.
    return svg(f'<path d="M11 22 V6" {stroke(INK)}/>'
               f'<ellipse cx="7.6" cy="22.4" rx="4" ry="3" transform="rotate(-20 7.6 22.4)" fill="{INK}"/>'
               f'<path d="M11 6 C13 9 17 10 16 15" {stroke(INK, 1.8)}/>'
               f'<path d="M19 12.5 C21 14.5 21 17.5 19 19.5" {stroke(CYAN)}/>'
               f'<path d="M22.5 9.5 C26.5 13 26.5 19 22.5 22.5" {stroke(CYAN)}/>'
               f'<path d="M26 6.5 C31.5 11.5 31.5 20.5 26 25.5" {stroke(CYAN)}/>')


# --- hands ----------------------------------------------------------------------------------------

def hand_key(x, letter, active):
    """One hand as a key cap with its letter: filled when that hand is practised."""
    if active:
        return (f'<rect x="{x}" y="6" width="13" height="20" rx="3" fill="{INK}"/>'
                f'<text x="{x + 6.5}" y="21" font-family="Liberation Sans" font-size="12" font-weight="bold" '
                f'text-anchor="middle" fill="#0B0D10">{letter}</text>')
    return (f'<rect x="{x + 0.8}" y="6.8" width="11.4" height="18.4" rx="2.6" {stroke(DIM, 1.6)}/>'
            f'<text x="{x + 6.5}" y="21" font-family="Liberation Sans" font-size="12" font-weight="bold" '
            f'text-anchor="middle" fill="{DIM}">{letter}</text>')


def hands(left, right):
    return svg(hand_key(2.5, "L", left) + hand_key(16.5, "R", right))


# --- ornaments and repeats --------------------------------------------------------------------------

def ornament(c, off):
    body = (f'<text x="4" y="16" font-family="Liberation Serif" font-size="14" '
            f'font-style="italic" font-weight="bold" fill="{c}">tr</text>'
            f'<path d="M4 23 q2.5 -4 5 0 t5 0 t5 0 t5 0 t5 0" {stroke(c, 1.8)}/>')
    if off:
        body += slash()
    return svg(body)


def repeat(c, off, slash_colour=RED):
    body = (f'<circle cx="9" cy="12.5" r="2.1" fill="{c}"/><circle cx="9" cy="19.5" r="2.1" fill="{c}"/>'
            f'<path d="M16 5 V27" {stroke(c, 1.8)}/>'
            f'<rect x="20" y="5" width="5" height="22" rx="0.8" fill="{c}"/>')
    if off:
        body += slash(slash_colour)
    return svg(body)


# --- measure range ----------------------------------------------------------------------------------

def range_clear():
    # The chosen measures with a cross: clicking clears the range back to the whole score.
    return svg(f'<path d="M7 7 H4 V25 H7 M25 7 H28 V25 H25" {stroke(INK)}/>'
               f'<rect x="8.5" y="11" width="15" height="10" rx="1.5" fill="{MAGENTA}" opacity="0.35"/>'
               f'<path d="M12 12 L20 20 M20 12 L12 20" {stroke(RED, 2.4)}/>')


def range_set():
    # The whole score with the chosen measures marked: clicking puts the range back.
    return svg(f'<path d="M7 7 H4 V25 H7 M25 7 H28 V25 H25" {stroke(INK)}/>'
               f'<rect x="8.5" y="11" width="15" height="10" rx="1.5" fill="{MAGENTA}"/>'
               f'<path d="M11.5 16.2 L14.6 19 L20.5 13" {stroke("#0B0D10", 2.2)}/>')


# --- buzzer volume ----------------------------------------------------------------------------------

def volume(level):
    body = (f'<path d="M4 12 H9 L16 6 V26 L9 20 H4 Z" fill="{INK}" stroke="{INK}" stroke-width="1.2" '
            f'stroke-linejoin="round"/>')
    if level == 0:
        body += f'<path d="M20 12 L28 20 M28 12 L20 20" {stroke(RED, 2.4)}/>'
    waves = ("M19.5 12.5 C21.2 14.5 21.2 17.5 19.5 19.5",
             "M22.5 9.5 C26 13 26 19 22.5 22.5",
             "M25.5 6.5 C31 11.5 31 20.5 25.5 25.5")
    for d in waves[:level]:
        body += f'<path d="{d}" {stroke(INK)}/>'
    return svg(body)


# --- devices, help, directory -----------------------------------------------------------------------

def midi():
    body = f'<circle cx="16" cy="16" r="12.5" {stroke(INK)}/>'
    body += f'<rect x="13.5" y="24.6" width="5" height="3" rx="0.6" fill="{INK}"/>'
    for x, y in ((8.6, 16), (23.4, 16), (10.8, 10.8), (21.2, 10.8), (16, 8.6)):
        body += f'<circle cx="{x}" cy="{y}" r="1.9" fill="{AMBER}"/>'
    return svg(body)


def help_():
    return svg(f'<circle cx="16" cy="16" r="12.5" {stroke(BLUE)}/>'
               f'<path d="M11.8 12.4 C11.8 6.8 20.6 6.8 20.6 12.4 C20.6 15.6 16.2 16 16.2 19.4" '
               f'{stroke(INK, 2.6)}/>'
               f'<circle cx="16.2" cy="23.6" r="1.8" fill="{INK}"/>')


def directory():
    return svg(f'<path d="M3 9 V24 C3 25.1 3.9 26 5 26 H19 M3 9 C3 7.9 3.9 7 5 7 H11 L13.5 9.5 H25 '
               f'C26.1 9.5 27 10.4 27 11.5 V14" {stroke(AMBER)}/>'
               f'<circle cx="21.5" cy="20.5" r="5" {stroke(INK, 2.2, fill="#0B0D10")}/>'
               f'<path d="M25.2 24.2 L29 28" {stroke(INK, 2.8)}/>')


# --- options, mode frame, metronome, totals -----------------------------------------------------------

def gear(c):
    teeth = ""
    for i in range(8):
        teeth += (f'<rect x="14.2" y="3" width="3.6" height="6" rx="0.8" fill="{c}" '
                  f'transform="rotate({i * 45} 16 16)"/>')
    return svg(teeth + f'<circle cx="16" cy="16" r="8.6" fill="{c}"/>'
               f'<circle cx="16" cy="16" r="3.6" fill="#0B0D10"/>')


def sliders(c, knob):
    body = ""
    for y, x in ((9, 11), (16, 21), (23, 14)):
        body += f'<path d="M5 {y} H27" {stroke(c, 1.8)}/>'
        body += f'<circle cx="{x}" cy="{y}" r="3" fill="{knob}" stroke="{c}" stroke-width="1.6"/>'
    return svg(body)


def metronome(angle):
    return svg(f'<path d="M11 4 H21 L27 28 H5 Z" {stroke(AMBER, 1.8, fill="#2A2118")}/>'
               f'<path d="M7.4 22.5 H24.6" {stroke(AMBER, 1.4)}/>'
               f'<g transform="rotate({angle} 16 22.5)"><path d="M16 22.5 V5.5" {stroke(INK, 1.8)}/>'
               f'<rect x="13.6" y="10" width="4.8" height="3.6" rx="0.8" fill="{INK}"/></g>'
               f'<circle cx="16" cy="22.5" r="1.6" fill="{AMBER}"/>')


def chevron(up):
    d = "M9 19 L16 12 L23 19" if up else "M9 13 L16 20 L23 13"
    return svg(f'<rect x="3" y="3" width="26" height="26" rx="5" {stroke(DIM, 1.6)}/>'
               f'<path d="{d}" {stroke(INK, 2.6)}/>')


def close_x():
    return svg(f'<circle cx="16" cy="16" r="12" fill="#30343A"/>'
               f'<path d="M11 11 L21 21 M21 11 L11 21" {stroke(INK, 2.6)}/>')


# --- the picture set ---------------------------------------------------------------------------------

ICONS = {
    "start": start(GREEN),
    "start_dis": start(DIM),
    "stop": stop(RED),
    "stop_dis": stop(DIM),
    "play": play_music(INK, GREEN),
    "play_dis": play_music(DIM, DIM),
    "piano": keyboard(INK, black=INK),
    "piano_dis": keyboard(DIM, black=DIM),
    "stats": stats(INK, (BLUE, GREEN, AMBER, MAGENTA)),
    "stats_dis": stats(DIM, (DIM, DIM, DIM, DIM)),
    "mode_learn": mode_learn(),
    "mode_play": mode_play(),
    "mode_guide": mode_guide(),
    "hands_together": hands(True, True),
    "hand_left": hands(True, False),
    "hand_right": hands(False, True),
    "ornaments_play": ornament(INK, False),
    "ornaments_ignore": ornament(INK, True),
    "repeats_play": repeat(INK, False),
    "repeats_ignore": repeat(INK, True),
    "repeats_locked": repeat(DIM, True, DIM),
    "range_clear": range_clear(),
    "range_set": range_set(),
    "volume_0": volume(0),
    "volume_1": volume(1),
    "volume_2": volume(2),
    "volume_3": volume(3),
    "keys_and_played": keyboard(INK, lit=1, dot=3),
    "keys_only": keyboard(INK, lit=1),
    "played_only": keyboard(INK, dot=3),
    "keys_neither": keyboard(INK),
    "midi": midi(),
    "help": help_(),
    "directory": directory(),
    "options": gear(INK),
    "options_dis": gear(DIM),
    "mode": sliders(INK, AMBER),
    "mode_busy": sliders(DIM, DIM),
    "metronome_left": metronome(-24),
    "metronome_centre": metronome(0),
    "metronome_right": metronome(24),
    "totals_open": chevron(False),
    "totals_close": chevron(True),
    "piano_close": close_x(),
}


# --- title and splash -----------------------------------------------------------------------------

def note(x, y, colour, stem_up=True, stem=34):
    """A filled notehead centred at (x, y) with a stem."""
    body = (f'<ellipse cx="{x}" cy="{y}" rx="7.2" ry="5.2" transform="rotate(-22 {x} {y})" '
            f'fill="{colour}"/>')
    if stem_up:
        body += f'<path d="M{x + 6.4} {y - 1.5} V{y - stem}" stroke="{colour}" stroke-width="1.8"/>'
    else:
        body += f'<path d="M{x - 6.4} {y + 1.5} V{y + stem}" stroke="{colour}" stroke-width="1.8"/>'
    return body


def staff(x1, x2, top, gap, colour, width=1.2):
    return "".join(f'<path d="M{x1} {top + i * gap} H{x2}" stroke="{colour}" stroke-width="{width}"/>'
                   for i in range(5))


def keys_strip(x, y, count, key_w, key_h, lit, outline):
    """A strip of white keys with black keys in the piano's pattern; lit maps white index to colour."""
    body = ""
    for i in range(count):
        fill = lit.get(i, "#F4F5F7")
        body += (f'<rect x="{x + i * key_w}" y="{y}" width="{key_w - 1.2}" height="{key_h}" rx="1.5" '
                 f'fill="{fill}" stroke="{outline}" stroke-width="0.6"/>')
    pattern = [1, 1, 0, 1, 1, 1, 0]  # a black key after C, D, F, G, A
    for i in range(count - 1):
        if pattern[i % 7]:
            bx = x + (i + 1) * key_w - key_w * 0.32 - 0.6
            body += (f'<rect x="{bx}" y="{y}" width="{key_w * 0.64}" height="{key_h * 0.6}" rx="1" '
                     f'fill="#101216"/>')
    return body


def title_picture():
    w, h = 980, 420
    body = ""
    # a grand staff across the picture, fading at both ends
    body += ('<defs><linearGradient id="fade" gradientUnits="userSpaceOnUse" x1="40" x2="940" y1="0" y2="0">'
             '<stop offset="0" stop-color="#6B4FA0" stop-opacity="0"/>'
             '<stop offset="0.15" stop-color="#6B4FA0" stop-opacity="0.9"/>'
             '<stop offset="0.85" stop-color="#6B4FA0" stop-opacity="0.9"/>'
             '<stop offset="1" stop-color="#6B4FA0" stop-opacity="0"/></linearGradient></defs>')
    body += staff(40, 940, 70, 13, "url(#fade)")
    body += staff(40, 940, 150, 13, "url(#fade)")
    for x in (300, 560, 820):
        body += f'<path d="M{x} 70 V202" stroke="#6B4FA0" stroke-width="1.2" opacity="0.8"/>'
    # a phrase: played right (green), the chord being played now (magenta), still to come (white)
    melody = [(150, 109, GREEN), (190, 102.5, GREEN), (230, 96, GREEN), (270, 102.5, RED),
              (340, 89.5, GREEN), (390, 96, GREEN), (440, 83, MAGENTA), (490, 89.5, INK),
              (600, 96, INK), (650, 102.5, INK), (700, 109, INK), (750, 115.5, INK),
              (860, 102.5, INK)]
    for x, y, c in melody:
        body += note(x, y, c)
    bass = [(150, 189, GREEN), (340, 176, GREEN), (440, 182.5, MAGENTA), (600, 189, INK), (860, 195.5, INK)]
    for x, y, c in bass:
        body += note(x, y, c, stem_up=False, stem=30)
    # the name and what it is for
    body += ('<text x="490" y="300" text-anchor="middle" font-family="Liberation Serif" '
             f'font-size="76" font-weight="bold" letter-spacing="6" fill="{INK}">Scorvia</text>')
    body += ('<text x="490" y="336" text-anchor="middle" font-family="Liberation Sans" '
             'font-size="17" letter-spacing="5" fill="#9AA3AF">PIANO SIGHT-READING PRACTICE</text>')
    body += keys_strip(280, 362, 30, 14, 46, {9: CYAN, 11: CYAN, 13: CYAN}, "#2A2E35")
    return svg(body).replace('width="32" height="32" viewBox="0 0 32 32"',
                             f'width="{w}" height="{h}" viewBox="0 0 {w} {h}"')


def splash_picture():
    w, h = 562, 374
    body = f'<rect width="{w}" height="{h}" fill="#000000"/>'
    body += f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="10" fill="none" stroke="#2C2340" stroke-width="2"/>'
    body += staff(40, 522, 52, 11, "#6B4FA0")
    for x, y, c in [(110, 85, GREEN), (160, 79.5, GREEN), (210, 74, MAGENTA), (260, 79.5, INK),
                    (330, 90.5, INK), (380, 85, INK), (430, 74, INK), (480, 68.5, INK)]:
        body += note(x, y, c, stem=30)
    body += ('<text x="281" y="190" text-anchor="middle" font-family="Liberation Serif" '
             f'font-size="64" font-weight="bold" letter-spacing="5" fill="{INK}">Scorvia</text>')
    body += ('<text x="281" y="222" text-anchor="middle" font-family="Liberation Sans" '
             'font-size="14" letter-spacing="4" fill="#9AA3AF">PIANO SIGHT-READING PRACTICE</text>')
    body += keys_strip(141, 250, 20, 14, 44, {7: CYAN, 9: CYAN, 11: CYAN}, "#2A2E35")
    return svg(body).replace('width="32" height="32" viewBox="0 0 32 32"',
                             f'width="{w}" height="{h}" viewBox="0 0 {w} {h}"')


PICTURES = {"title": title_picture(), "splash": splash_picture()}


def main():
    for name, text in {**ICONS, **PICTURES}.items():
        (HERE / f"{name}.svg").write_text(text)
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/icons">']
    lines += [f"        <file>{name}.svg</file>" for name in sorted(ICONS)]
    lines += ["    </qresource>", '    <qresource prefix="/pictures">']
    lines += [f"        <file>{name}.svg</file>" for name in sorted(PICTURES)]
    lines += ["    </qresource>", "</RCC>"]
    (HERE / "icons.qrc").write_text("\n".join(lines) + "\n")
    print(f"wrote {len(ICONS)} pictures, {len(PICTURES)} title pictures and icons.qrc")


if __name__ == "__main__":
    main()
