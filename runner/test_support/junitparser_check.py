"""Reads the runner's JUnit documents with junitparser, a JUnit reader that
CI tools use, and checks what it gives back: the result file's suite name,
times and failure messages, and the retried tests' documents (a test that
passed on a retry reads as passed, with its failed attempts kept as
flakyFailure elements; one that failed every attempt reads as failed, with
rerunFailure elements).

Usage: junitparser_check.py TESTDATA_DIR (the approved copies in
runner/src/testdata). Exits 1, naming each fault, when one is found.
"""

import os
import sys

from junitparser import Failure, JUnitXml

faults = []


def expect(condition, what):
    if not condition:
        faults.append(what)


def cases_of(path):
    document = JUnitXml.fromfile(path)
    suites = list(document)
    return suites, {case.name: case for suite in suites for case in suite}


def failures_of(case):
    return [result for result in case.result if isinstance(result, Failure)]


def children_named(case, tag):
    return [child for child in case._elem if child.tag == tag]


def check_result_file(path):
    suites, cases = cases_of(path)
    expect([suite.name for suite in suites] == ["golden_vesk"],
           f"result file: suite names {[suite.name for suite in suites]}")
    broken = failures_of(cases["golden_broken"])
    expect(len(broken) == 1 and broken[0].message ==
           'assertion `left == right` failed: exit code of <broken> & "more"',
           f"result file: golden_broken's failure {[f.message for f in broken]}")
    expect(cases["golden_broken"].time == 2.0,
           f"result file: golden_broken's time {cases['golden_broken'].time}")
    slow = failures_of(cases["golden_slow"])
    expect(len(slow) == 1 and slow[0].message == "time limit exceeded",
           f"result file: golden_slow's failure {[f.message for f in slow]}")
    for name, case in cases.items():
        for failure in failures_of(case):
            expect(failure.message, f"result file: {name}'s failure has no message")


def check_retries(path):
    _, cases = cases_of(path)
    flaky = cases["golden_list_empty"]
    expect(not flaky.result, f"retries: the flaky test reads as {flaky.result}")
    flaky_failures = children_named(flaky, "flakyFailure")
    expect(len(flaky_failures) == 1 and
           flaky_failures[0].get("message").startswith("assertion `left == right` failed"),
           "retries: the flaky test's failed attempt")
    broken = cases["golden_setup"]
    expect(len(failures_of(broken)) == 1, "retries: the failed test reads as failed")
    expect(len(children_named(broken, "rerunFailure")) == 2,
           "retries: the failed test's two earlier attempts")


def main():
    testdata = sys.argv[1]
    check_result_file(os.path.join(testdata, "junit_file_run.xml"))
    check_retries(os.path.join(testdata, "junit_retries.xml"))
    for fault in faults:
        print(f"FAULT: {fault}")
    print("junitparser read the documents as expected" if not faults else
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
