#!/usr/bin/env python3
"""The verdicts of a suite run without the commands of the tests' needs.

Run as: lacking.py MODE TESTS JUNIT SAYS, MODE strict or lenient, TESTS the
suite as ctest --show-only=json-v1 lists it, JUNIT the run's
--output-junit, and SAYS what each need says where it lacks, a need and
its text a line, a tab between. A test labelled with a need fails (strict)
or is skipped (lenient), saying what one of its needs lacks, and is
labelled with each need whose lack it says; a strict test that did not run
only because a fixture it requires failed for what it lacks counts too;
every other test passes; each has the skip code 77 (lenient) or none
(strict). Prints what is wrong, and exits 1, or a count.
"""
import json, re, sys, xml.etree.ElementTree as tree

mode, listed, junit, said = sys.argv[1:]
says = dict(line.rstrip("\n").split("\t") for line in open(said))
wrong, lacking, after_lacking = [], set(), {}
results = {case.get("name"): case for case in tree.parse(junit).getroot().iter("testcase")}
tests = json.load(open(listed))["tests"]
for test in tests:
    name = test["name"]
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    labels = properties.get("LABELS", [])
    code = properties.get("SKIP_RETURN_CODE")
    if code != (77 if mode == "lenient" else None):
        wrong.append(f"{name}: skip code {code}")
    case = results.get(name)
    if case is None:
        wrong.append(f"{name}: not run")
        continue
    status = case.get("status")
    output = "".join(out.text or "" for out in case.iter("system-out"))
    # A strict build fails a test whose fixture failed for what it lacks.
    after = re.match(r"Failed test dependencies: (.*)", output)
    if mode == "strict" and status == "notrun" and after:
        after_lacking[name] = set(re.split(r"[ ,]+", after.group(1).strip()))
    elif labels:
        unknown = [label for label in labels if label not in says]
        want = "notrun" if mode == "lenient" else "fail"
        if unknown:
            wrong.append(f"{name}: labelled with no need of needs.sh: {unknown}")
        elif status != want or not any(says[label] in output for label in labels):
            wrong.append(f"{name} ({', '.join(labels)}): {status}, not {want} saying what it lacks:\n{output}")
        elif unlabelled := [need for need, text in says.items() if text in output and need not in labels]:
            wrong.append(f"{name} ({', '.join(labels)}): lacks, and is not labelled with, {unlabelled}")
        else:
            lacking.add(name)
    elif status != "run":
        wrong.append(f"{name} (no label): {status}:\n{output}")
for name, setups in after_lacking.items():
    if not setups <= lacking:
        wrong.append(f"{name}: not run, after tests that did not fail for what they lack: {setups - lacking}")
if not lacking or len(lacking) == len(tests):
    wrong.append(f"{len(lacking)} of {len(tests)} tests lacking a need")
print("\n".join(wrong) if wrong else f"{mode}: {len(lacking)} tests lacking a need, {len(tests) - len(lacking)} others as they should be")
sys.exit(1 if wrong else 0)
