#!/usr/bin/env bash
# Makes the .deb of the build tree with CPack, as the README says, and checks
# it as apt and lintian would: every library the programs link has its package
# among Depends, Qt's Italian texts are recommended, only the installed tree
# under /usr is packed, the manual pages are compressed and render without a
# warning, the package has its copyright and changelog, and the programs are
# built with Debian's hardening flags.
#
#   deb_test.sh BUILD_DIR [CPACK]
set -uo pipefail

build=$1
cpack=${2:-cpack}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! log=$("$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" 2>&1); then
    echo "$log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
debs=("$out"/tavo_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL: cpack made no single tavo_*.deb: $(ls "$out")" >&2
    exit 1
fi
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == tavo ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) == *\<*@*\> ]] || fail "Maintainer '$(field Maintainer)' has no address"

# Each library a program needs belongs to a Debian package that Depends names.
depends=" $(field Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
files=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
tree=$out/tree
dpkg-deb --extract "$deb" "$tree"
for program in tavo lisanza-report; do
    [[ -x $tree/usr/bin/$program ]] || { fail "no /usr/bin/$program"; continue; }
    for library in $(objdump -p "$tree/usr/bin/$program" | awk '/NEEDED/ {print $2}'); do
        path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ {print $NF; exit}')
        package=
        # dpkg knows a file by the path its package gives, /lib or /usr/lib.
        for known in "$path" "$(readlink -f "$path")" "${path/#\/usr\/lib\//\/lib\/}"; do
            package=$(dpkg -S "$known" 2>/dev/null | head -n1 | cut -d: -f1)
            [[ -n $package ]] && break
        done
        if [[ -z $package ]]; then
            fail "$program needs $library, which no Debian package holds here"
        elif [[ $depends != *" $package "* ]]; then
            fail "$program needs $library of $package, which Depends leaves out:$depends"
        fi
    done
done
# Built with Debian's hardening flags, as lintian checks them: position-
# independent, a relocation table made read-only at start (relro, now), the
# stack protector and the fortified C library functions.
for program in tavo lisanza-report; do
    binary=$tree/usr/bin/$program
    [[ -f $binary ]] || continue
    header=$(readelf --file-header --program-headers --dynamic --wide "$binary")
    grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position-independent"
    grep -q 'GNU_RELRO' <<<"$header" || fail "$program has no relro segment"
    grep -Eq '\(FLAGS(_1)?\).*\b(BIND_NOW|NOW)\b' <<<"$header" ||
        fail "$program does not bind its symbols at start (-z now)"
    symbols=$(readelf --dyn-syms --wide "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -Eq '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols" ||
        fail "$program uses no fortified function (_FORTIFY_SOURCE)"
done
if command -v lintian >/dev/null; then
    # Its hardening tags are notes (-I), shown only when asked for.
    tags=$(lintian --display-info --no-tag-display-limit "$deb" 2>&1 |
        grep -E 'hardening-|desktop-entry' || true)
    [[ -z $tags ]] || fail "lintian: $tags"
fi
[[ $(field Recommends) == *qt6-translations-l10n* ]] ||
    fail "Recommends '$(field Recommends)' leaves out Qt's Italian texts"

# Only the tree under /usr, manual pages compressed as Debian's policy asks.
outside=$(grep -v -e '^/usr/' -e '^/$' <<<"$files")
[[ -z $outside ]] || fail "packed outside /usr: $outside"
for page in tavo lisanza-report; do
    gz=$tree/usr/share/man/man1/$page.1.gz
    if [[ ! -f $gz ]]; then
        fail "no compressed manual page $page.1.gz"
        continue
    fi
    warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1)
    [[ $? -eq 0 && -z $warnings ]] || fail "$page.1.gz renders with: $warnings"
done
[[ -z $(grep '/man/.*\.[1-9]$' <<<"$files") ]] || fail "an uncompressed manual page is packed"
doc=$tree/usr/share/doc/tavo
grep -q '^MIT License' "$doc/copyright" 2>/dev/null || fail "no MIT copyright in the package"
zcat "$doc/changelog.Debian.gz" 2>/dev/null |
    grep -q "^tavo ($(field Version)) " || fail "no changelog.Debian.gz of version $(field Version)"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
