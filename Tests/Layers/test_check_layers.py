#!/usr/bin/env python3
"""The layer check on small trees made here: what it lets through and what it stops, by name."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "check_layers.py")

TABLE = """low||Low
mid|low|Mid
mid_deep|mid|Mid/Deep
side|low|Side
top|mid_deep,side|Top
"""


class LayerCheck(unittest.TestCase):
    def run_checker(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, "Code", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as out:
                    out.write(text)
            table = os.path.join(root, "layers.txt")
            with open(table, "w", encoding="utf-8") as out:
                out.write(TABLE)
            result = subprocess.run([sys.executable, CHECKER, os.path.join(root, "Code"), table],
                                    capture_output=True, text=True)
            return result.returncode, result.stderr.replace(root + os.sep, "")

    def test_downward_and_own_includes_pass(self):
        code, errors = self.run_checker({
            "Low/A.h": "#pragma once\n",
            "Mid/B.cpp": '#include "Low/A.h"\n#include "Mid/B.h"\n#include <vector>\n#include "Generated.h"\n',
            "Mid/B.h": "#pragma once\n",
            "Mid/Posix/BPosix.cpp": '#include "Mid/B.h"\n',
            "Mid/Deep/C.cpp": '#include "Mid/B.h"\n#include "Low/A.h"\n',
            "Top/T.cpp": '#include "Mid/Deep/C.cpp"\n#include "Side/S.h"\n#include "Low/A.h"\n',
            "Side/S.h": "#pragma once\n",
            "Side/Local.cpp": '#include "S.h"\n',
        })
        self.assertEqual(code, 0, errors)
        self.assertEqual(errors, "")

    def test_upward_and_sideways_includes_are_named_with_file_and_line(self):
        code, errors = self.run_checker({
            "Low/A.cpp": '#include "Low/A.h"\n  #  include "Mid/B.h"\n',
            "Low/A.h": "#pragma once\n",
            "Mid/B.h": '#pragma once\n#include "Mid/Deep/D.h"\n',
            "Mid/Deep/D.h": "#pragma once\n",
            "Side/S.cpp": '#include "Mid/B.h"\n',
        })
        self.assertEqual(code, 1)
        lines = sorted(errors.splitlines())
        self.assertEqual(len(lines), 3, errors)
        self.assertIn(os.path.join("Code", "Low", "A.cpp") + ':2: error: low includes "Mid/B.h" of mid', lines[0])
        self.assertIn(os.path.join("Code", "Mid", "B.h") + ':2: error: mid includes "Mid/Deep/D.h" of mid_deep', lines[1])
        self.assertIn(os.path.join("Code", "Side", "S.cpp") + ':1: error: side includes "Mid/B.h" of mid', lines[2])

    def test_a_file_outside_every_layer_fails(self):
        code, errors = self.run_checker({"Stray/X.cpp": "int x;\n", "Low/A.h": "#pragma once\n"})
        self.assertEqual(code, 1)
        self.assertIn(os.path.join("Code", "Stray", "X.cpp") + ": error: belongs to no layer", errors)


if __name__ == "__main__":
    unittest.main()
