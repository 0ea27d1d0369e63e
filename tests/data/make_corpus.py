# Writes the small engraving corpus of tests/data/corpus: one score per engraving fault real files
# showed, with full layout as notation programs write it. The files are committed; run this again
# (python3 tests/data/make_corpus.py) after changing a score here, then update the golden lists.
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
STEPS = 'CDEFGAB'

def header(title, mm=7.2319, page_w=1194, margin=70, staff_distance=None):
    sd = f'\n    <staff-layout><staff-distance>{staff_distance}</staff-distance></staff-layout>' if staff_distance else ''
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<!-- Written for Scorvia's engraving tests; free to use, copy and change (CC0). -->
<score-partwise version="4.0">
  <work><work-title>{title}</work-title></work>
  <defaults>
    <scaling><millimeters>{mm}</millimeters><tenths>40</tenths></scaling>
    <page-layout><page-height>{int(page_w*1.294)}</page-height><page-width>{page_w}</page-width>
      <page-margins type="both"><left-margin>{margin}</left-margin><right-margin>{margin}</right-margin><top-margin>{margin}</top-margin><bottom-margin>{margin}</bottom-margin></page-margins>
    </page-layout>
    <system-layout><system-margins><left-margin>0</left-margin><right-margin>0</right-margin></system-margins><system-distance>120</system-distance><top-system-distance>70</top-system-distance></system-layout>{sd}
  </defaults>
'''

def parts(*names):
    s = '  <part-list>\n'
    for i, n in enumerate(names, 1):
        s += f'    <score-part id="P{i}"><part-name>{n}</part-name></score-part>\n'
    return s + '  </part-list>\n'

def pos(step, octave, offset):
    return octave * 7 + STEPS.index(step) - 28 + offset

def stem_y(p, up, staff):
    if staff == 2:
        return 5 * p + 44 if up else 5 * p - 26
    return 5 * p - 16 if up else 5 * p - 86

def note(step=None, octave=4, dur=1, typ='quarter', x=None, voice=1, staff=1, offset=0, stem=None,
         chord=False, alter=None, accidental=None, dots=0, rest=False, measure_rest=False, grace=None,
         extra='', attrs='', before='', display=None, sy=None):
    a = f' default-x="{x}"' if x is not None else ''
    s = f'      <note{a}{attrs}>\n'
    if grace is not None:
        s += f'        <grace{grace}/>\n'
    s += before
    if chord:
        s += '        <chord/>\n'
    if rest and display:
        s += f'        <rest><display-step>{display[0]}</display-step><display-octave>{display[1]}</display-octave></rest>\n'
    elif rest:
        s += '        <rest measure="yes"/>\n' if measure_rest else '        <rest/>\n'
    else:
        al = f'<alter>{alter}</alter>' if alter is not None else ''
        s += f'        <pitch><step>{step}</step>{al}<octave>{octave}</octave></pitch>\n'
    if grace is None:
        s += f'        <duration>{dur}</duration>\n'
    s += f'        <voice>{voice}</voice>\n'
    if typ:
        s += f'        <type>{typ}</type>\n'
    s += '        <dot/>\n' * dots
    if accidental:
        s += f'        <accidental>{accidental}</accidental>\n'
    if not rest and stem is not None and typ != 'whole':
        p = pos(step, octave, offset)
        y = sy if sy is not None else stem_y(p, stem == "up", staff)
        s += f'        <stem default-y="{y}">{stem}</stem>\n'
    if staff:
        s += f'        <staff>{staff}</staff>\n'
    s += extra
    s += '      </note>\n'
    return s

def backup(d):
    return f'      <backup><duration>{d}</duration></backup>\n'

def measure(n, width, body, new_system=False, first=False):
    pr = ''
    if first:
        pr = '      <print/>\n'
    elif new_system:
        pr = '      <print new-system="yes"/>\n'
    return f'    <measure number="{n}" width="{width}">\n{pr}{body}    </measure>\n'

def attributes(divisions=1, fifths=0, beats=4, beat_type=4, staves=1, clefs=(('G', 2),), symbol=None):
    sym = f' symbol="{symbol}"' if symbol else ''
    s = f'      <attributes><divisions>{divisions}</divisions><key><fifths>{fifths}</fifths></key>'
    s += f'<time{sym}><beats>{beats}</beats><beat-type>{beat_type}</beat-type></time>'
    if staves > 1:
        s += f'<staves>{staves}</staves>'
    for i, (sign, line) in enumerate(clefs, 1):
        num = f' number="{i}"' if staves > 1 else ''
        s += f'<clef{num}><sign>{sign}</sign><line>{line}</line></clef>'
    return s + '</attributes>\n'

def final_barline():
    return '      <barline location="right"><bar-style>light-heavy</bar-style></barline>\n'

def write(name, text):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(text)

# 1. Rests that carry no default-x, as some notation programs write them, in two voices and on two
# staves; whole-measure rests; a rest between placed notes.
def rests():
    b = attributes(staves=2, clefs=(('G', 2), ('F', 4)), divisions=2)
    b += note('C', 5, 2, 'quarter', 90, 1, 1, stem='up')
    b += note('D', 5, 2, 'quarter', 140, 1, 1, stem='up')
    b += note('E', 5, 4, 'half', 190, 1, 1, stem='up')
    b += backup(8)
    b += note(dur=2, typ='quarter', voice=2, staff=1, rest=True, display=('E', 4))
    b += note('A', 4, 2, 'quarter', 140, 2, 1, stem='down')
    b += note(dur=4, typ='half', voice=2, staff=1, rest=True, display=('F', 4))
    b += backup(8)
    b += note('C', 3, 1, 'eighth', 90, 5, 2, stem='down', extra='        <beam number="1">begin</beam>\n'.replace('begin', 'begin') if False else '')
    b += note(dur=1, typ='eighth', voice=5, staff=2, rest=True)
    b += note('E', 3, 2, 'quarter', 140, 5, 2, stem='down')
    b += note(dur=4, typ='half', voice=5, staff=2, rest=True)
    m = measure(1, 300, b, first=True)
    b = note(dur=8, typ=None, voice=1, staff=1, rest=True, measure_rest=True)
    b += backup(8)
    b += note(dur=8, typ=None, voice=5, staff=2, rest=True, measure_rest=True)
    m += measure(2, 250, b)
    b = ''.join(note(s, 5, 2, 'quarter', x, 1, 1, stem='down') for s, x in (('C', 20), ('B', 80), ('A', 140), ('G', 200)))
    b = note('C', 5, 2, 'quarter', 20, 1, 1, stem='down') + note('B', 4, 2, 'quarter', 80, 1, 1, stem='down')
    b += note('A', 4, 2, 'quarter', 140, 1, 1, stem='up') + note('G', 4, 2, 'quarter', 200, 1, 1, stem='up')
    b += backup(8)
    b += note(dur=2, typ='quarter', voice=5, staff=2, rest=True)
    b += note('G', 2, 4, 'half', 80, 5, 2, stem='up')
    b += note(dur=1, typ='eighth', voice=5, staff=2, rest=True)
    b += note('D', 3, 1, 'eighth', 230, 5, 2, stem='down')
    m += measure(3, 260, b)
    b = note('C', 5, 8, 'whole', 30, 1, 1) + backup(8) + note('C', 3, 8, 'whole', 30, 5, 2) + final_barline()
    m += measure(4, 244, b)
    write('rests_without_default_x.musicxml', header('Rests without default-x', staff_distance=65) +
          parts('Piano') + '  <part id="P1">\n' + m + '  </part>\n</score-partwise>\n')

# 2. A staff of 5.6 mm: the page and everything on it in tenths of that staff.
def scaling():
    b = attributes(divisions=2, fifths=2)
    xs = [95, 125, 155, 185, 215, 245, 275, 305]
    steps = ['D', 'E', 'F', 'G', 'A', 'B', 'C', 'D']
    octs = [4, 4, 4, 4, 4, 4, 5, 5]
    for i, (s, o, x) in enumerate(zip(steps, octs, xs)):
        beam = 'begin' if i % 4 == 0 else 'end' if i % 4 == 3 else 'continue'
        b += note(s, o, 1, 'eighth', x, 1, 1, stem='up' if o == 4 and s != 'B' else 'down',
                  extra=f'        <beam number="1">{beam}</beam>\n')
    m = measure(1, 330, b, first=True)
    b = ''.join(note(s, 5, 2, 'quarter', x, 1, 1, stem='down') for s, x in (('E', 15), ('D', 70), ('C', 125), ('B', 180)))
    m += measure(2, 235, b)
    b = note('A', 4, 4, 'half', 15, 1, 1, stem='up', dots=1) + note('F', 4, 2, 'quarter', 150, 1, 1, stem='up', alter=1)
    m += measure(3, 205, b)
    b = note('D', 4, 8, 'whole', 80, 1, 1) + final_barline()
    m += measure(4, 200, b)
    write('small_staff_scaling.musicxml', header('A staff of 5.6 mm', mm=5.6, page_w=1542, margin=90) +
          parts('Piano') + '  <part id="P1">\n' + m + '  </part>\n</score-partwise>\n')

# 3. Alto and tenor clefs, a clef change at a measure's start, one in the middle of a measure and
# one at a measure's end.
def clefs():
    alto = 6  # staff 1 offset of an alto clef
    tenor = 8
    b = attributes(staves=2, clefs=(('C', 3), ('F', 4)))
    for s, o, x in (('C', 4, 95), ('E', 4, 150), ('G', 4, 205), ('C', 5, 260)):
        b += note(s, o, 1, 'quarter', x, 1, 1, offset=alto, stem='up' if (s, o) != ('C', 5) else 'down')
    b += backup(4)
    b += note('C', 3, 4, 'whole', 95, 5, 2)
    m = measure(1, 300, b, first=True)
    b = '      <attributes><clef number="1"><sign>C</sign><line>4</line></clef></attributes>\n'
    for s, o, x in (('A', 3, 45), ('C', 4, 100), ('E', 4, 155), ('A', 4, 210)):
        b += note(s, o, 1, 'quarter', x, 1, 1, offset=tenor, stem='up' if o == 3 or s == 'C' else 'down')
    b += backup(4)
    b += note('A', 2, 4, 'whole', 45, 5, 2)
    m += measure(2, 250, b)
    b = note('G', 4, 4, 'whole', 20, 1, 1, offset=tenor)
    b += backup(4)
    b += note('G', 3, 1, 'quarter', 20, 5, 2, stem='down') + note('F', 3, 1, 'quarter', 70, 5, 2, stem='down')
    b += '      <attributes><clef number="2"><sign>G</sign><line>2</line></clef></attributes>\n'
    b += note('E', 4, 1, 'quarter', 150, 5, 2, offset=-12, stem='up') + note('G', 4, 1, 'quarter', 200, 5, 2, offset=-12, stem='up')
    b += '      <attributes><clef number="2"><sign>F</sign><line>4</line></clef></attributes>\n'
    m += measure(3, 250, b)
    b = '      <attributes><clef number="1"><sign>G</sign><line>2</line></clef></attributes>\n'
    b += note('C', 5, 4, 'whole', 40, 1, 1) + backup(4) + note('C', 3, 4, 'whole', 40, 5, 2) + final_barline()
    m += measure(4, 254, b)
    write('clefs.musicxml', header('C clefs and clef changes', staff_distance=65) + parts('Piano') +
          '  <part id="P1">\n' + m + '  </part>\n</score-partwise>\n')

# 4. Common and cut time signs, and a whole-measure rest in a system's first measure.
def times():
    b = attributes(symbol='common') + note(dur=4, typ='whole', rest=True)
    m = measure(1, 220, b, first=True)
    b = ''.join(note(s, 4, 1, 'quarter', x, stem='up') for s, x in (('C', 15), ('E', 70), ('G', 125), ('E', 180)))
    m += measure(2, 240, b)
    b = '      <attributes><time symbol="cut"><beats>2</beats><beat-type>2</beat-type></time></attributes>\n'
    b += note('F', 4, 2, 'half', 55, stem='up') + note('A', 4, 2, 'half', 160, stem='up')
    m += measure(3, 250, b)
    b = note('G', 4, 4, 'whole', 90, typ='whole') if False else note('G', 4, 4, 'whole', 130) + final_barline()
    m += measure(4, 344, b)
    b = attributes(symbol='cut', beats=2, beat_type=2).replace('<divisions>1</divisions><key><fifths>0</fifths></key>', '')
    write('time_symbols.musicxml', header('Common and cut time') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 5. Rests of every value down to the 128th.
def short_rests():
    b = attributes(divisions=32)
    b += note('C', 5, 32, 'quarter', 90, stem='down')
    x = 140
    for d, t in ((16, 'eighth'), (8, '16th'), (4, '32nd'), (2, '64th'), (1, '128th'), (1, '128th')):
        b += note(dur=d, typ=t, rest=True, x=x)
        x += 28
    b += note('B', 4, 64, 'half', 320, stem='down')
    m = measure(1, 380, b, first=True)
    b = note(dur=8, typ='16th', rest=True, x=15) + note(dur=4, typ='32nd', rest=True, x=45)
    b += note(dur=2, typ='64th', rest=True, x=70) + note(dur=1, typ='128th', rest=True, x=92)
    b += note(dur=1, typ='128th', rest=True, x=110)
    b += note(dur=16, typ='eighth', rest=True, x=130) + note(dur=32, typ='quarter', rest=True, x=160)
    b += note(dur=64, typ='half', rest=True, x=200) + final_barline()
    m += measure(2, 300, b)
    write('short_rests.musicxml', header('Short rests') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 6. Endings: a first ending closed by a repeat, a second ending over two measures that stops
# open (discontinue).
def endings():
    m = measure(1, 250, attributes() + note('C', 5, 4, 'whole', 120) +
                '      <barline location="right"><bar-style>light-heavy</bar-style><repeat direction="backward"/></barline>\n'
                if False else attributes() + note('C', 5, 4, 'whole', 120), first=True)
    b = '      <barline location="left"><ending number="1" type="start" default-y="40">1.</ending></barline>\n'
    b += note('D', 5, 4, 'whole', 90)
    b += '      <barline location="right"><bar-style>light-heavy</bar-style><ending number="1" type="stop"/><repeat direction="backward"/></barline>\n'
    m += measure(2, 200, b)
    b = '      <barline location="left"><ending number="2" type="start" default-y="40">2.</ending></barline>\n'
    b += note('E', 5, 4, 'whole', 90)
    m += measure(3, 200, b)
    b = note('F', 5, 4, 'whole', 90)
    b += '      <barline location="right"><ending number="2" type="discontinue"/></barline>\n'
    m += measure(4, 200, b)
    b = note('G', 5, 4, 'whole', 90) + final_barline()
    m += measure(5, 204, b)
    write('endings.musicxml', header('First and second endings') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 7. Grace notes with and without a slash, a grace note's own accidental, cue notes.
def graces():
    b = attributes(divisions=2)
    b += note('D', 5, typ='eighth', x=75, grace=' slash="yes"', stem='up')
    b += note('C', 5, 2, 'quarter', 95, stem='down')
    b += note('F', 5, typ='16th', x=130, grace='', stem='up', alter=1, accidental='sharp')
    b += note('E', 5, 2, 'quarter', 160, stem='down', alter=-1, accidental='flat')
    b += note('B', 4, typ='eighth', x=195, grace=' slash="no"', stem='up')
    b += note('A', 4, 2, 'quarter', 215, stem='up')
    b += note('G', 4, 2, 'quarter', 265, stem='up')
    m = measure(1, 320, b, first=True)
    b = note('E', 5, 2, 'quarter', 20, stem='down', before='        <cue/>\n', attrs='')
    b = b.replace('<type>quarter</type>', '<type size="cue">quarter</type>')
    b += note('D', 5, 2, 'quarter', 70, stem='down').replace('<type>quarter</type>', '<type size="cue">quarter</type>')
    b += note('C', 5, 4, 'half', 125, stem='down') + final_barline()
    m += measure(2, 220, b)
    write('grace_and_cue_notes.musicxml', header('Grace and cue notes') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 8. Accidentals of chords: an octave, seconds, a chord whose outer notes reuse a column.
def accidentals():
    b = attributes(staves=2, clefs=(('G', 2), ('F', 4)))
    # an octave E flat
    b += note('E', 4, 1, 'quarter', 110, 1, 1, stem='up', alter=-1, accidental='flat', sy=29)
    b += note('E', 5, 1, 'quarter', 110, 1, 1, stem='up', chord=True, alter=-1, accidental='flat')
    # thirds and a sixth: F# A# D#
    b += note('F', 4, 1, 'quarter', 170, 1, 1, stem='up', alter=1, accidental='sharp', sy=24)
    b += note('A', 4, 1, 'quarter', 170, 1, 1, stem='up', chord=True, alter=1, accidental='sharp')
    b += note('D', 5, 1, 'quarter', 170, 1, 1, stem='up', chord=True, alter=1, accidental='sharp')
    # a second: C# D#
    b += note('C', 5, 1, 'quarter', 230, 1, 1, stem='down', alter=1, accidental='sharp')
    b += note('D', 5, 1, 'quarter', 241, 1, 1, stem='down', chord=True, alter=1, accidental='sharp')
    b += note('G', 4, 1, 'quarter', 290, 1, 1, stem='up', alter=0, accidental='natural')
    b += backup(4)
    b += note('E', 3, 2, 'half', 110, 5, 2, stem='down', alter=-1, accidental='flat', sy=-86)
    b += note('E', 2, 2, 'half', 110, 5, 2, stem='down', chord=True, alter=-1, accidental='flat')
    b += note('B', 2, 2, 'half', 230, 5, 2, stem='down', alter=-1, accidental='flat', sy=-66)
    b += note('D', 3, 2, 'half', 230, 5, 2, stem='down', chord=True)
    m = measure(1, 340, b, first=True)
    b = note('C', 5, 4, 'whole', 40, 1, 1) + backup(4) + note('C', 3, 4, 'whole', 40, 5, 2) + final_barline()
    m += measure(2, 200, b)
    write('accidental_columns.musicxml', header('Accidentals of chords', staff_distance=65) + parts('Piano') +
          '  <part id="P1">\n' + m + '  </part>\n</score-partwise>\n')

# 9. Unisons between two voices of a staff.
def unisons():
    b = attributes(divisions=2)
    b += note('E', 4, 6, 'half', 90, 1, 1, stem='up', dots=1)
    b += note('G', 4, 2, 'quarter', 230, 1, 1, stem='up')
    b += backup(8)
    b += note('E', 4, 1, 'eighth', 90, 2, 1, stem='down')
    b += note('D', 4, 1, 'eighth', 135, 2, 1, stem='down')
    b += note('C', 4, 2, 'quarter', 160, 2, 1, stem='down')
    b += note('G', 4, 4, 'half', 230, 2, 1, stem='down')
    m = measure(1, 300, b, first=True)
    b = note('C', 5, 4, 'half', 20, 1, 1, stem='up') + note('C', 5, 4, 'half', 120, 1, 1, stem='up')
    b += backup(8)
    b += note('C', 5, 4, 'half', 20, 2, 1, stem='down') + note('A', 4, 4, 'half', 120, 2, 1, stem='down')
    b += final_barline()
    m += measure(2, 220, b)
    write('unison_voices.musicxml', header('Unisons between voices') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 10. Colours of notes, rests and directions (words, dynamics, a hairpin).
def colours():
    b = attributes()
    b += '      <direction placement="above"><direction-type><words default-y="25" color="#0000FF">dolce</words></direction-type><staff>1</staff></direction>\n'
    b += note('C', 5, 1, 'quarter', 90, stem='down', attrs=' color="#FF0000"')
    b += note(dur=1, typ='quarter', rest=True, x=145, attrs=' color="#00A000"')
    b += note('E', 5, 1, 'quarter', 200, stem='down')
    b += note('G', 5, 1, 'quarter', 255, stem='down', attrs=' color="#FF0000"')
    m = measure(1, 300, b, first=True)
    b = '      <direction placement="below"><direction-type><dynamics default-y="-70" color="#A000A0"><p/></dynamics></direction-type><direction-type><wedge type="crescendo" default-y="-70" color="#A000A0"/></direction-type><staff>1</staff></direction>\n'
    b += note('C', 5, 4, 'whole', 60)
    b += '      <direction><direction-type><wedge type="stop"/></direction-type><staff>1</staff></direction>\n'
    b += final_barline()
    m += measure(2, 200, b)
    write('colours.musicxml', header('Colours') + parts('Piano') + '  <part id="P1">\n' + m +
          '  </part>\n</score-partwise>\n')

# 11. A multi-measure rest over four measures in two parts.
def multirest():
    out = ''
    for pid, (sign, line, step, octv) in (('P1', ('G', 2, 'C', 5)), ('P2', ('F', 4, 'C', 3))):
        b = attributes(clefs=((sign, line),)) + note(step, octv, 4, 'whole', 100, staff=0)
        m = measure(1, 250, b, first=True)
        b = '      <attributes><measure-style><multiple-rest>4</multiple-rest></measure-style></attributes>\n'
        b += note(dur=4, typ=None, rest=True, measure_rest=True, staff=0)
        m += measure(2, 150, b)
        for n in (3, 4, 5):
            m += measure(n, 150, note(dur=4, typ=None, rest=True, measure_rest=True, staff=0))
        m += measure(6, 200, note(step, octv, 4, 'whole', 60, staff=0) + final_barline())
        out += f'  <part id="{pid}">\n' + m + '  </part>\n'
    write('multi_measure_rest.musicxml', header('Multi-measure rest', staff_distance=None) +
          parts('Right hand', 'Left hand') + out + '</score-partwise>\n')

for f in (rests, scaling, clefs, times, short_rests, endings, graces, accidentals, unisons, colours, multirest):
    f()
