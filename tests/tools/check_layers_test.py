"""The layer check on small trees: what it refuses and what it lets pass."""

import os
import runpy
import sys
import tempfile
import types
import unittest

# The script under test, by its path (the first argument), as a module of its functions.
check_layers = types.SimpleNamespace(**runpy.run_path(sys.argv.pop(1)))

FOLDERS = ["core", "device", "rack", "keyboard", "editor", "pages", "rack/pages",
           "keyboard/pages", "standalone"]


def offences_with(source, included):
    """The offences of a tree of the folders above with one file including one header."""
    line = (f"#include {included}\n" if included.startswith("<")
            else f'#include "{included}"\n')
    with tempfile.TemporaryDirectory() as root:
        for folder in FOLDERS:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        os.makedirs(os.path.join(root, os.path.dirname(source)), exist_ok=True)
        with open(os.path.join(root, source), "w", encoding="utf-8") as f:
            f.write(line)
        return check_layers.offences(root, FOLDERS)


class LayerCheck(unittest.TestCase):
    def test_includes(self):
        cases = [
            # (file, its include, what the offence says; None: no offence)
            ("device/A.cpp", "core/B.h", None),
            ("device/A.cpp", "device/B.h", None),
            ("device/A.cpp", "<vector>", None),
            ("core/A.cpp", "device/B.h", "a higher layer"),
            ("device/linux/A.cpp", "editor/B.h", "a higher layer"),
            ("pages/A.h", "rack/B.h", "shared code includes"),
            ("editor/A.cpp", "keyboard/B.h", "shared code includes"),
            ("rack/pages/A.cpp", "keyboard/B.h", "the other product"),
            ("keyboard/pages/A.cpp", "rack/pages/B.h", "the other product"),
            ("rack/A.cpp", "rack/pages/B.h", "a higher layer"),
            ("keyboard/pages/A.cpp", "rack/B.h", "the other product"),
            ("rack/pages/A.cpp", "rack/B.h", None),
            ("rack/pages/A.cpp", "pages/B.h", None),
            ("standalone/A.cpp", "rack/B.h", None),
            ("standalone/A.cpp", "keyboard/pages/B.h", None),
        ]
        for source, included, expected in cases:
            with self.subTest(source=source, included=included):
                found = offences_with(source, included)
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(expected, found[0])
                    self.assertIn(source, found[0])

    def test_a_missing_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertEqual(check_layers.main(["check", root, "nowhere"]), 2)


if __name__ == "__main__":
    unittest.main()
