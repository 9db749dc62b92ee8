# shellcheck shell=bash
# CI's library: what the steps of .ci/steps share, a concern a file of
# .ci/lib/, which this sources, with the parts of tests/lib/ that CI shares
# with the tests. Sourcing it defines, and does nothing more; a step sets
# the shell's strict options itself, then begins in so many words: it takes
# the work directory that .ci/run made for it, then a copy of the tree in
# it, where it builds all that it reads.
ci=$(CDPATH='' cd -- "${BASH_SOURCE[0]%/*}" && pwd)
project=${ci%/.ci}
# shellcheck source=tests/lib/needs.sh
. "$project/tests/lib/needs.sh"
# shellcheck source=tests/lib/tree.sh
. "$project/tests/lib/tree.sh"
# shellcheck source=tests/lib/docs.sh
. "$project/tests/lib/docs.sh"
# shellcheck source=.ci/lib/step.sh
. "$ci/lib/step.sh"
# shellcheck source=.ci/lib/files.sh
. "$ci/lib/files.sh"
# shellcheck source=.ci/lib/packages.sh
. "$ci/lib/packages.sh"
# shellcheck source=.ci/lib/builds.sh
. "$ci/lib/builds.sh"
# shellcheck source=.ci/lib/lines.sh
. "$ci/lib/lines.sh"
