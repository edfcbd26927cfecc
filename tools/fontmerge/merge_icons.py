#!/usr/bin/python3
"""Writes the editor's bold font: Montserrat Bold with the icons the widgets and tables draw.

Usage: merge_icons.py MONTSERRAT_TTF FONTAWESOME_TTF OUTPUT_TTF

Each icon is copied from Font Awesome 4.7 as a new glyph, scaled uniformly so that Font Awesome's
ascent (1536 units) becomes Montserrat's cap height (700 units), baseline kept, advance scaled
alike. Every Unicode cmap subtable points the icon's code point at the new glyph; the Montserrat
letter that code point named before stays in the font, unmapped, so no kerning pair and no
substitution ever reaches an icon. GPOS, GSUB and GDEF are copied byte for byte (new glyphs only
append to the glyph order, so their glyph ids stay valid). No timestamp is recalculated: the
output is the same bytes on every run.
"""

import sys

FONTAWESOME_PACKAGE = "fonts-font-awesome"
FONTTOOLS_PACKAGE = "python3-fonttools"

# Code point in the merged font -> code point of the Font Awesome 4.7 glyph drawn there.
ICONS = {
    0x0103: 0xF0C1,  # link
    0x0104: 0xF011,  # bypass / enable: power-off
    0x010A: 0xF0D7,  # menu mark: caret-down
    0x010B: 0xF0D8,  # heading mark variant: caret-up
    0x0112: 0xF096,  # mask off: square-o
    0x0113: 0xF046,  # mask on: check-square-o
    0x0145: 0xF026,  # listen off: volume-off
    0x0146: 0xF027,  # listen low: volume-down
    0x0147: 0xF028,  # listen high: volume-up
    0xF0C7: 0xF0C7,  # save bank: floppy
    0xF0CA: 0xF0C9,  # section menu: bars
    0xF0CB: 0xF019,  # request bank: download
    0xF0CC: 0xF093,  # send bank: upload
    0xF0CD: 0xF00C,  # insert-effect / drum-kit mark: check
    0xF114: 0xF114,  # load bank: folder-o
    0xF129: 0xF129,  # info
}

# Font Awesome draws its icons from the baseline up to this height (its ascent, in its units).
FONTAWESOME_ASCENT = 1536
# Montserrat's cap height in its units: an icon stands as tall as a capital letter.
MONTSERRAT_CAP_HEIGHT = 700
SCALE = MONTSERRAT_CAP_HEIGHT / FONTAWESOME_ASCENT

# The tables copied byte for byte; the merge must never decompile them.
COPIED_TABLES = ("GPOS", "GSUB", "GDEF")


class MergeError(Exception):
    pass


def icon_glyph_name(code_point):
    return "qvicon.%04X" % code_point


def load(path, what, package):
    from fontTools.ttLib import TTFont

    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise MergeError("cannot read %s %s (%s); it comes with %s" % (what, path, e.strerror, package))
    import io

    try:
        # head.modified and the font-wide extents stay as stored; the merge widens the extents
        # itself only where an icon reaches past them.
        return TTFont(io.BytesIO(data), recalcTimestamp=False, recalcBBoxes=False)
    except Exception as e:  # fontTools raises several kinds for a damaged file
        raise MergeError("%s %s is not a TrueType font (%s); it comes with %s" % (what, path, e, package))


def widen_extents(font, glyphs):
    """Widens head's box, hhea's extremes and maxp's limits to take in the new glyphs.

    The stored values of the other glyphs are kept: recomputing them would change bytes the merge
    has no reason to touch."""
    head, hhea, maxp = font["head"], font["hhea"], font["maxp"]
    for glyph, advance in glyphs:
        hhea.advanceWidthMax = max(hhea.advanceWidthMax, advance)
        if not glyph.numberOfContours:
            continue
        head.xMin = min(head.xMin, glyph.xMin)
        head.yMin = min(head.yMin, glyph.yMin)
        head.xMax = max(head.xMax, glyph.xMax)
        head.yMax = max(head.yMax, glyph.yMax)
        lsb = glyph.xMin
        hhea.minLeftSideBearing = min(hhea.minLeftSideBearing, lsb)
        hhea.minRightSideBearing = min(hhea.minRightSideBearing, advance - glyph.xMax)
        hhea.xMaxExtent = max(hhea.xMaxExtent, glyph.xMax)
        maxp.maxPoints = max(maxp.maxPoints, len(glyph.coordinates))
        maxp.maxContours = max(maxp.maxContours, glyph.numberOfContours)


def merge(montserrat_path, fontawesome_path):
    from fontTools.pens.transformPen import TransformPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    base = load(montserrat_path, "Montserrat Bold", "resources/fonts in this repository")
    icons = load(fontawesome_path, "Font Awesome", FONTAWESOME_PACKAGE)
    if "glyf" not in base or "glyf" not in icons:
        raise MergeError("both fonts must have TrueType outlines (glyf)")

    icon_cmap = icons.getBestCmap() or {}
    icon_glyphs = icons.getGlyphSet()
    icon_metrics = icons["hmtx"]

    glyph_order = list(base.getGlyphOrder())
    glyf = base["glyf"]
    hmtx = base["hmtx"]
    new_names = {}
    for code_point, source in sorted(ICONS.items()):
        source_name = icon_cmap.get(source)
        if source_name is None:
            raise MergeError(
                "Font Awesome %s has no glyph at U+%04X (needed for U+%04X); install %s (Font Awesome 4.7)"
                % (fontawesome_path, source, code_point, FONTAWESOME_PACKAGE))
        name = icon_glyph_name(code_point)
        if name in glyf:
            raise MergeError("Montserrat Bold already has a glyph named %s" % name)
        pen = TTGlyphPen(None)
        # Scaling about the origin keeps the baseline; TTGlyphPen rounds to whole units.
        icon_glyphs[source_name].draw(TransformPen(pen, (SCALE, 0, 0, SCALE, 0, 0)))
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        advance = round(icon_metrics[source_name][0] * SCALE)
        glyph_order.append(name)
        glyf[name] = glyph
        hmtx[name] = (advance, glyph.xMin if glyph.numberOfContours else 0)
        new_names[code_point] = name

    widen_extents(base, [(glyf[n], hmtx[n][0]) for n in new_names.values()])
    base.setGlyphOrder(glyph_order)
    glyf.setGlyphOrder(glyph_order)
    # post (format 2) keeps its name list and appends the new names in glyph order on compile.

    unicode_tables = [t for t in base["cmap"].tables if t.isUnicode() and t.format != 14]
    if not unicode_tables:
        raise MergeError("Montserrat Bold has no Unicode cmap subtable")
    for table in unicode_tables:
        for code_point, name in new_names.items():
            table.cmap[code_point] = name

    # A table never loaded is saved from the bytes read; make sure nothing loaded these.
    for tag in COPIED_TABLES:
        if base.isLoaded(tag):
            raise MergeError("internal: %s was decompiled and would not be copied byte for byte" % tag)

    import io

    out = io.BytesIO()
    base.save(out, reorderTables=True)
    return out.getvalue()


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: merge_icons.py MONTSERRAT_TTF FONTAWESOME_TTF OUTPUT_TTF\n")
        return 2
    try:
        import fontTools  # noqa: F401
    except ImportError:
        sys.stderr.write("merge_icons: fontTools is missing; install %s\n" % FONTTOOLS_PACKAGE)
        return 1
    try:
        data = merge(argv[1], argv[2])
    except MergeError as e:
        sys.stderr.write("merge_icons: %s\n" % e)
        return 1
    # Write beside the target and rename, so a failed run never leaves a half-written font.
    import os

    tmp = argv[3] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
