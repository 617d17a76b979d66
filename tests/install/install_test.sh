#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR, as a packager would, and
# checks what lands there: exactly the expected files under the given prefix,
# programs that run from their installed place, and a desktop entry, metainfo
# and manual pages that their own tools accept.
#
#   install_test.sh BUILD_DIR [CMAKE]
set -uo pipefail

build=$1
cmake=${2:-cmake}
prefix=/usr
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
root=$dest$prefix

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! output=$(DESTDIR=$dest "$cmake" --install "$build" --prefix "$prefix" 2>&1); then
    echo "$output" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# Every file and link, and nothing beside them: no test or benchmark program in
# bin/, nothing outside the prefix.
expected="usr/bin/lisanza-report
usr/bin/tavo
usr/share/applications/tavo.desktop
usr/share/doc/tavo/copyright
usr/share/icons/hicolor/scalable/apps/tavo.svg
usr/share/man/man1/lisanza-report.1
usr/share/man/man1/tavo.1
usr/share/metainfo/it.orvanni.tavo.metainfo.xml"
actual=$(cd "$dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$actual" != "$expected" ]]; then
    fail "installed files differ from the expected ones (- expected, + installed):"
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' >&2
fi

# The programs find every library they need once out of the build tree.
for program in tavo lisanza-report; do
    if [[ ! -x $root/bin/$program ]]; then
        fail "$program is not an installed program"
    elif ldd "$root/bin/$program" | grep -q 'not found'; then
        fail "$program misses libraries: $(ldd "$root/bin/$program" | grep 'not found')"
    fi
done

# The installed report tool measures a sheet: one black pixel, a 24-bit bitmap.
sheet=$dest/black.bmp
{
    printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0'              # file header, 58 bytes in all
    printf '\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0' # 40-byte header: 1 x 1, 24 bits
    head -c 28 /dev/zero                                 # rest of the header, the pixel row
} >"$sheet"
if ! report=$(LC_ALL=C "$root/bin/lisanza-report" "$sheet" 2>&1); then
    fail "the installed lisanza-report fails on a good sheet: $report"
elif [[ $report != *"Nero: 1 px"* ]]; then
    fail "the installed lisanza-report reports no black pixel: $report"
fi

# The desktop entry: valid, and its program and icon are the installed ones.
entry=$root/share/applications/tavo.desktop
if [[ -f $entry ]]; then
    # Not even a hint (such as two main categories, which lists the program twice).
    validated=$(desktop-file-validate "$entry" 2>&1)
    [[ $? -eq 0 && -z $validated ]] || fail "desktop-file-validate on tavo.desktop: $validated"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [[ -x $root/bin/$exec_program ]] || fail "Exec names '$exec_program', which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -f $root/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
        fail "Icon names '$icon', which has no installed scalable icon"
fi

# The metainfo on its own, then with the tree it describes (its launchable
# desktop entry among it).
metainfo=$root/share/metainfo/it.orvanni.tavo.metainfo.xml
if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"
fi

# The manual pages render without a single warning.
for page in "$root"/share/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' groff -man -ww -z "$page" 2>&1)
    [[ $? -eq 0 && -z $warnings ]] || fail "$(basename "$page") renders with: $warnings"
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install tree under $prefix: all checks passed"
