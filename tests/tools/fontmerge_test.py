#!/usr/bin/python3
"""Checks the fonts the build embeds: the icon merge and the copied Open Sans.

Run by ctest with the paths the build uses:
  fontmerge_test.py MERGE_SCRIPT MONTSERRAT_SOURCE FONTAWESOME_TTF MERGED_TTF OPENSANS_SOURCE OPENSANS_COPY
"""

import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

ARGS = {}

MONTSERRAT_SIZE = 335788
MONTSERRAT_SHA256 = "7fa93d7daa5c2f881a6727229c211782de6b76008fbd6346b3d7664e8fc83f43"
OPENSANS_SIZE = 217360

# Merged code point -> Font Awesome code point, written out here rather than read from the script
# so a slip in the script's table shows.
EXPECTED_ICONS = {
    0x0103: 0xF0C1, 0x0104: 0xF011, 0x010A: 0xF0D7, 0x010B: 0xF0D8, 0x0112: 0xF096, 0x0113: 0xF046,
    0x0145: 0xF026, 0x0146: 0xF027, 0x0147: 0xF028, 0xF0C7: 0xF0C7, 0xF0CA: 0xF0C9, 0xF0CB: 0xF019,
    0xF0CC: 0xF093, 0xF0CD: 0xF00C, 0xF114: 0xF114, 0xF129: 0xF129,
}
SCALE = 700 / 1536


def run_merge(montserrat, fontawesome, out):
    return subprocess.run([sys.executable, ARGS["script"], montserrat, fontawesome, out],
                          capture_output=True, text=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class MergedFont(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = TTFont(ARGS["montserrat"])
        cls.merged = TTFont(ARGS["merged"])
        cls.icons = TTFont(ARGS["fontawesome"])

    def test_merge_is_byte_reproducible_and_matches_the_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            outs = [os.path.join(tmp, "a.ttf"), os.path.join(tmp, "b.ttf")]
            for out in outs:
                result = run_merge(ARGS["montserrat"], ARGS["fontawesome"], out)
                self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read(outs[0]), read(outs[1]))
            self.assertEqual(read(outs[0]), read(ARGS["merged"]))

    def test_every_icon_is_a_new_glyph_scaled_from_font_awesome(self):
        source_names = set(self.source.getGlyphOrder())
        icon_cmap = self.icons.getBestCmap()
        glyf, hmtx = self.merged["glyf"], self.merged["hmtx"]
        icon_glyf, icon_hmtx = self.icons["glyf"], self.icons["hmtx"]
        for table in self.merged["cmap"].tables:
            if not table.isUnicode():
                continue
            for code_point, fa_code_point in EXPECTED_ICONS.items():
                with self.subTest(subtable=(table.platformID, table.platEncID), cp="U+%04X" % code_point):
                    name = table.cmap.get(code_point)
                    self.assertIsNotNone(name)
                    self.assertNotIn(name, source_names, "maps to one of Montserrat's glyphs")
                    fa_name = icon_cmap[fa_code_point]
                    got, want = glyf[name], icon_glyf[fa_name]
                    got.recalcBounds(glyf)
                    want.recalcBounds(icon_glyf)
                    self.assertGreater(got.numberOfContours, 0)
                    for field in ("xMin", "yMin", "xMax", "yMax"):
                        self.assertLessEqual(abs(getattr(got, field) - getattr(want, field) * SCALE), 1, field)
                    self.assertLessEqual(abs(hmtx[name][0] - icon_hmtx[fa_name][0] * SCALE), 1, "advance")
                    self.assertEqual(hmtx[name][1], got.xMin, "left side bearing")

    def test_every_other_code_point_and_glyph_is_montserrats(self):
        # U+0020-U+007E, the logo halves U+0189/U+018A and the arrows and bullets among them.
        merged_cmap = self.merged.getBestCmap()
        source_cmap = self.source.getBestCmap()
        self.assertEqual(set(merged_cmap) - set(source_cmap), {cp for cp in EXPECTED_ICONS if cp not in source_cmap})
        for code_point, name in source_cmap.items():
            if code_point in EXPECTED_ICONS:
                continue
            with self.subTest(cp="U+%04X" % code_point):
                self.assertEqual(merged_cmap[code_point], name)
        src_glyf, mrg_glyf = self.source["glyf"], self.merged["glyf"]
        for code_point in list(range(0x20, 0x7F)) + [0x189, 0x18A, 0x2022, 0x2026, 0x2190, 0x2192]:
            name = source_cmap[code_point]
            with self.subTest(cp="U+%04X" % code_point):
                self.assertEqual(mrg_glyf[name].compile(mrg_glyf), src_glyf[name].compile(src_glyf))
                self.assertEqual(self.merged["hmtx"][name], self.source["hmtx"][name])
        # Montserrat's letters at the remapped code points stay in the font, unmapped.
        for code_point in (0x0103, 0x0145, 0x0147):
            self.assertIn(source_cmap[code_point], self.merged.getGlyphOrder())
        # Existing glyph ids keep their places: the copied layout tables address them by id.
        self.assertEqual(self.merged.getGlyphOrder()[: len(self.source.getGlyphOrder())], self.source.getGlyphOrder())

    def test_layout_tables_are_copied_byte_for_byte(self):
        with TTFont(ARGS["montserrat"], lazy=True) as src, TTFont(ARGS["merged"], lazy=True) as mrg:
            for tag in ("GPOS", "GSUB", "GDEF", "name", "OS/2", "fpgm", "prep", "cvt "):
                with self.subTest(tag=tag):
                    self.assertEqual(mrg.reader[tag], src.reader[tag])
        self.assertEqual(self.merged["head"].modified, self.source["head"].modified)


class FontFiles(unittest.TestCase):
    def test_sizes_and_digest(self):
        data = read(ARGS["montserrat"])
        self.assertEqual(len(data), MONTSERRAT_SIZE)
        self.assertEqual(hashlib.sha256(data).hexdigest(), MONTSERRAT_SHA256)
        copy = read(ARGS["opensans_copy"])
        self.assertEqual(len(copy), OPENSANS_SIZE)
        self.assertEqual(copy, read(ARGS["opensans"]))


class MergeErrors(unittest.TestCase):
    def test_refusals_name_the_cause_and_leave_no_output(self):
        with tempfile.TemporaryDirectory() as tmp:
            # A Font Awesome without the link icon.
            no_link = os.path.join(tmp, "no-link.ttf")
            font = TTFont(ARGS["fontawesome"])
            for table in font["cmap"].tables:
                table.cmap.pop(0xF0C1, None)
            font.save(no_link)
            truncated = os.path.join(tmp, "truncated.ttf")
            with open(truncated, "wb") as f:
                f.write(read(ARGS["fontawesome"])[:200])
            missing = os.path.join(tmp, "absent.ttf")
            cases = [
                ("missing Font Awesome", ARGS["montserrat"], missing, ["fonts-font-awesome", missing]),
                ("missing Montserrat", missing, ARGS["fontawesome"], [missing]),
                ("icon glyph absent", ARGS["montserrat"], no_link, ["U+F0C1", "fonts-font-awesome"]),
                ("truncated Font Awesome", ARGS["montserrat"], truncated, ["fonts-font-awesome"]),
            ]
            for label, montserrat, fontawesome, words in cases:
                with self.subTest(label):
                    out = os.path.join(tmp, "out.ttf")
                    result = run_merge(montserrat, fontawesome, out)
                    self.assertNotEqual(result.returncode, 0)
                    for word in words:
                        self.assertIn(word, result.stderr)
                    self.assertNotIn("Traceback", result.stderr)
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    names = ["script", "montserrat", "fontawesome", "merged", "opensans", "opensans_copy"]
    if len(sys.argv) < len(names) + 1:
        sys.exit("usage: fontmerge_test.py " + " ".join(n.upper() for n in names))
    ARGS.update(zip(names, sys.argv[1:len(names) + 1]))
    unittest.main(argv=[sys.argv[0]] + sys.argv[len(names) + 1:])
