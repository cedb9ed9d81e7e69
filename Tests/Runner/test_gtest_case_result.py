#!/usr/bin/env python3
"""The Windows builds' case results, read from one XML of a whole GoogleTest run: a case passes
only when the run holds it and it passed; a failure, a crash before the case or a lost file fails.

usage: test_gtest_case_result.py <work folder>
"""
import os
import subprocess
import sys
import unittest

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "gtest_case_result.py")
WORK = ""

RESULTS = """<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="6" failures="2" name="AllTests">
  <testsuite name="Math" tests="4">
    <testcase name="Adds" status="run" result="completed" time="0.01" classname="Math" />
    <testcase name="Fails" status="run" result="completed" time="0.02" classname="Math">
      <failure message="Expected equality" type=""><![CDATA[Math.cpp:12
Expected equality of these values: 1 and 2]]></failure>
    </testcase>
    <testcase name="Skips" status="run" result="skipped" time="0" classname="Math">
      <skipped message="no second disk"><![CDATA[no second disk]]></skipped>
    </testcase>
    <testcase name="DISABLED_Later" status="notrun" result="suppressed" time="0" classname="Math" />
  </testsuite>
  <testsuite name="Sizes/Param" tests="2">
    <testcase name="Holds/0" value_param="1" status="run" result="completed" time="0" classname="Sizes/Param" />
    <testcase name="Holds/1" value_param="2" status="run" result="completed" time="0" classname="Sizes/Param">
      <failure message="too big" type=""><![CDATA[too big]]></failure>
    </testcase>
  </testsuite>
</testsuites>
"""

CASES = [
    # filter, exit code, a line the output must hold
    ("Math.Adds", 0, "[       OK ] Math.Adds"),
    ("Math.Fails", 1, "Expected equality of these values: 1 and 2"),
    ("Math.Skips", 0, "[  SKIPPED ] Math.Skips"),
    ("Math.Crashed", 1, "the program ended before it"),
    ("Math.DISABLED_Later", 1, "the program ended before it"),
    ("Sizes/Param.Holds/0", 0, "[       OK ] Sizes/Param.Holds/0"),
    ("*/Param.Holds/*", 1, "[  FAILED  ] Sizes/Param.Holds/1"),
    ("Math.Adds:Math.Fails", 1, "[       OK ] Math.Adds"),
]


class CaseResults(unittest.TestCase):
    def read(self, xml_path, pattern):
        result = subprocess.run([sys.executable, READER, xml_path, pattern], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_each_case_is_judged_by_the_run(self):
        path = os.path.join(WORK, "results.xml")
        with open(path, "w", encoding="utf-8") as out:
            out.write(RESULTS)
        for pattern, code, line in CASES:
            with self.subTest(pattern=pattern):
                got_code, output = self.read(path, pattern)
                self.assertEqual(got_code, code, output)
                self.assertIn(line, output)

    def test_missing_or_broken_results_fail_every_case(self):
        broken = os.path.join(WORK, "broken.xml")
        with open(broken, "w", encoding="utf-8") as out:
            out.write(RESULTS[:300])
        for path in (os.path.join(WORK, "none.xml"), broken):
            with self.subTest(path=os.path.basename(path)):
                code, output = self.read(path, "Math.Adds")
                self.assertEqual(code, 1, output)
                self.assertIn("no results", output)


if __name__ == "__main__":
    WORK = os.path.abspath(sys.argv.pop(1))
    os.makedirs(WORK, exist_ok=True)
    unittest.main()
