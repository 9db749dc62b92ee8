#!/usr/bin/env bash
# A test that lacks what it needs fails a strict build and is skipped
# otherwise, and says what it lacks; every other test passes. The whole
# suite runs where PATH has none of the commands that the tests' needs
# probe for, in the README's tree, strict, and in a lenient one of its own.
# A test is labelled with the needs it has, so each label is crossed with
# each kind of build.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
packages readme
readme_tree
# The lenient tree is built with Ninja, which builds it in half make's time.
lenient=$work/trees/lenient
if [[ ! -e $lenient/CMakeCache.txt ]]; then
  configure "$work/lenient.log" env CXX=g++ cmake -S . -B "$lenient" -G Ninja -DTALVOMEMINFO_STRICT_TESTS=OFF
fi
cmake --build "$lenient" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "the lenient tree did not build"; }
[[ $(cache "$lenient" TALVOMEMINFO_STRICT_TESTS) == OFF ]] || die "$lenient: strict"

# A PATH that holds every command of this one but those that a need of
# lib/needs.sh probes for: its ninja, groff, strace, python3 (for a
# pseudo-terminal too), localedef, and unshare (for a private namespace, and
# an overlay in one).
hidden=(groff ninja strace python3 localedef unshare)
path=$work/path-without-needs
if [[ ! -d $path ]]; then
  mkdir "$path"
  IFS=: read -r -a dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    for command in "$dir"/*; do
      name=${command##*/}
      [[ ! -e $command || " ${hidden[*]} " == *" $name "* || -e $path/$name ]] || ln -s "$command" "$path/$name"
    done
  done
fi

# The needs and what each says where it lacks, as needs.sh has them.
for ((i = 0; i < ${#needs[@]}; i += 3)); do
  printf '%s\t%s\n' "${needs[i]}" "${needs[i + 1]}"
done >"$work/lacks"

# lacking TREE MODE: the suite of TREE, run without those commands: a test
# labelled with a need is skipped (MODE lenient) or fails (strict), saying
# what it lacks; a test with no label passes. Each test has the skip code
# (lenient) or none (strict).
lacking() {
  local tree=$1 mode=$2 status=0
  rm -f "$work/junit.xml"
  PATH=$path ctest --test-dir "$tree" --no-tests=error -j "$(nproc)" --output-junit "$work/junit.xml" \
    >"$work/log" 2>&1 || status=$?
  if [[ $mode == lenient ]] && ((status != 0)); then
    cat "$work/log"
    die "the lenient suite failed without the needs"
  fi
  [[ $mode == lenient || $status != 0 ]] || die "the strict suite passed without the needs"
  ctest --test-dir "$tree" --show-only=json-v1 >"$work/tests.json"
  python3 - "$mode" "$work/tests.json" "$work/junit.xml" "$work/lacks" <<'EOF'
import json, re, sys, xml.etree.ElementTree as tree

mode, listed, junit, lacks = sys.argv[1:]
says = dict(line.rstrip("\n").split("\t") for line in open(lacks))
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
EOF
}
lacking build strict || die "a strict build does not fail each test that lacks a need, and only those"
lacking "$lenient" lenient || die "a lenient build does not skip each test that lacks a need, and only those"
