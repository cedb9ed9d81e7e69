#!/usr/bin/env python3
"""One GoogleTest case's result, read from the XML of its program's whole run: prints what the
program printed about the case in GoogleTest's own words and exits 0 when it passed (or was
skipped), 1 when it failed or is missing from the results (the program ended before it).

usage: gtest_case_result.py <results.xml> <filter>    (filter: Suite.Case, '*' patterns, ':' lists)
"""
import fnmatch
import sys
import xml.etree.ElementTree as ElementTree


def matching_cases(root, pattern_text):
    positive = pattern_text.split("-", 1)[0].split(":")
    for case in root.iter("testcase"):
        name = "%s.%s" % (case.get("classname"), case.get("name"))
        if any(fnmatch.fnmatchcase(name, pattern) for pattern in positive if pattern):
            yield name, case


def main():
    xml_path, pattern = sys.argv[1], sys.argv[2]
    try:
        root = ElementTree.parse(xml_path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print("no results of the program's run (%s): see the program's own test" % error)
        return 1
    found = failed = 0
    for name, case in matching_cases(root, pattern):
        if case.get("status") == "notrun":
            continue
        found += 1
        print("[ RUN      ] %s" % name)
        failures = case.findall("failure") + case.findall("error")
        for failure in failures:
            print(failure.text or failure.get("message", ""))
        if failures:
            failed += 1
            print("[  FAILED  ] %s (%s s)" % (name, case.get("time")))
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped = case.find("skipped")
            if skipped is not None and (skipped.text or skipped.get("message")):
                print(skipped.text or skipped.get("message"))
            print("[  SKIPPED ] %s" % name)
        else:
            print("[       OK ] %s (%s s)" % (name, case.get("time")))
    if not found:
        print("%s is not in the results of its program's run: the program ended before it" % pattern)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
