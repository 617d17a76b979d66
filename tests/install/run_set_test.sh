#!/usr/bin/env bash
# What scripts/run needs is what building and running the programs needs: its
# package set leaves out the compiler of the fuzz targets and the test and
# benchmark libraries, which only scripts/test's set brings, and the programs
# configure and build without Qt Test, GoogleTest or Google Benchmark.
#
#   run_set_test.sh SOURCE_DIR CMAKE
set -uo pipefail

source=$1
cmake=${2:-cmake}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

run_set=" $("$source/scripts/install-deps" --run --list | tr '\n' ' ') "
test_set=" $("$source/scripts/install-deps" --test --list | tr '\n' ' ') "
for package in clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev; do
    [[ $run_set != *" $package "* ]] || fail "the run set installs $package"
    [[ $test_set == *" $package "* ]] || fail "the test set leaves out $package"
done
for package in $run_set; do
    [[ $package == xvfb || $package == xauth ]] && continue # only without a display
    [[ $test_set == *" $package "* ]] || fail "the test set leaves out $package of the run set"
done

# The programs alone, as if the test libraries were not installed.
if ! log=$("$cmake" -S "$source" -B "$out/build" -G Ninja -DTAVO_TESTS=OFF -DTAVO_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1); then
    fail "the programs do not configure without the test libraries: $log"
else
    targets=$(ninja -C "$out/build" -t targets all 2>/dev/null)
    for program in bin/tavo bin/lisanza-report; do
        grep -q "^$program:" <<<"$targets" || fail "no target $program"
    done
    built=$(grep -c '^bin/[^:]*:' <<<"$targets")
    ((built == 2)) || fail "$built programs would be built, not 2: $(grep '^bin/' <<<"$targets")"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "run set and programs-only build: all checks passed"
