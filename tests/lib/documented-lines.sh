# shellcheck shell=bash
# The table of documented lines, a row each, as docs.sh's documented_line
# says; CONTRIBUTING.md says how CI holds each to its row.

#               name      file            pattern                                    shows                                                  by
documented_line apt       README.md       '^apt-get update && apt-get .*$'           -                                                      01-packages                     root
documented_line run       README.md       '^cmake .* && build/meminfo/talvomeminfo$' total                                                  02-readme
documented_line man       README.md       '^man -l .*$'                              '^TALVOMEMINFO\(1\)'                                   02-readme
documented_line test      README.md       '^cmake .* && ctest .*$'                   tests                                                  02-readme
documented_line install   README.md       '^cmake --install build +#.*$'             -                                                      test:readme-install
documented_line staged    README.md       '^DESTDIR=.*$'                             -                                                      test:readme-install
documented_line prefix    README.md       '^cmake --install build --prefix .*$'      -                                                      test:readme-install
documented_line repair    README.md       '^cd /usr/local && chmod .*$'              -                                                      test:readme-install
documented_line path      README.md       '^export PATH=.*$'                         -                                                      test:readme-install
documented_line remove    README.md       '^rm .*$'                                  -                                                      test:readme-install
documented_line rmdir     README.md       '^cd /usr/local && rmdir .*$'              -                                                      test:readme-install
documented_line packaging README.md       '^cmake .* -DCMAKE_BUILD_TYPE=None .*$'    -                                                      test:configuration-distribution
documented_line dh-target README.md       '^override_dh_auto_configure:$'            -                                                      10-debhelper
documented_line dh-line   README.md       '^[[:space:]]dh_auto_configure -- .*$'     -                                                      10-debhelper
documented_line list      CONTRIBUTING.md '^ctest --test-dir build -N$'              '^Total Tests: [1-9]'                                  09-contributing
documented_line one-test  CONTRIBUTING.md '^ctest --test-dir build -R .*$'           '^100% tests passed, 0 tests failed out of 1$'         09-contributing
documented_line by-hand   CONTRIBUTING.md '^cd build/tests && bash .*$'              '^[1-9][0-9]* passed, 0 failed$'                       09-contributing
documented_line seed      CONTRIBUTING.md '^tests/differential.py .*$'               '^[1-9][0-9]* passed, 0 failed$'                       09-contributing
documented_line one-step  CONTRIBUTING.md '^bash .ci/run [^ ]+$'                     '^== 1 step: clean$'                                   09-contributing
documented_line workflow  CONTRIBUTING.md '^cmake --workflow --preset [^ ]+$'        tests                                                  05-workflows
documented_line bench     bench/README.md '^bench/benchmark.sh( .*)?$'               '^binary: /.*/build/meminfo/talvomeminfo \(Release\)$' 09-contributing
documented_line check     CONTRIBUTING.md '^bash .ci/check [^ ]+$'                   '^holds: [a-z-]+$'                                     09-contributing
