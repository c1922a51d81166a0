#!/usr/bin/env bash
# The program installed and packaged as Debian expects: `cmake --install`
# into a staging folder gives every file, `cpack -G DEB` builds a package
# (dependencies computed from the binary, the binary stripped with a debug
# link to the symbols kept in the build folder)
# that lintian accepts with no error and no warning; the packaged binary
# passes hardening-check, the metainfo appstreamcli's pedantic validation,
# the desktop entry desktop-file-validate, and the manual page renders with
# no warning. Prints the time each step took.
# usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$1"; then echo "FAIL: $2"; fail=1; fi; }
step_start=$(date +%s%N)
timed() {  # prints how long the step since the last call took
  local now; now=$(date +%s%N)
  local tenths=$(( (now - step_start) / 100000000 ))
  printf 'check_package: %-26s %4d.%d s\n' "$1" $((tenths / 10)) $((tenths % 10))
  step_start=$now
}
for tool in lintian hardening-check appstreamcli desktop-file-validate man dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps installs it)"; exit 1; }
done

cmake --install "$build" --prefix "$work/stage" >/dev/null
for f in bin/orvindel share/applications/orvindel.desktop \
         share/metainfo/org.orvindel.browser.metainfo.xml share/man/man1/orvindel.1.gz \
         share/doc/orvindel/copyright share/doc/orvindel/changelog.Debian.gz \
         share/icons/hicolor/scalable/apps/orvindel.svg \
         share/icons/hicolor/16x16/apps/orvindel.png share/icons/hicolor/48x48/apps/orvindel.png \
         share/icons/hicolor/256x256/apps/orvindel.png \
         share/orvindel/Language/languages.lng share/orvindel/Language/German.jez; do
  check "[ -f '$work/stage/$f' ]" "cmake --install did not put $f in place"
done
timed "cmake --install"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null 2>&1) \
  || { echo "FAIL: cpack failed"; exit 1; }
deb=$(ls "$work"/deb/orvindel_*.deb 2>/dev/null | head -1 || true)
timed "cpack -G DEB"
check "[ -n '$deb' ]" "cpack built no .deb"
if [ -z "$deb" ]; then echo "check_package: failed"; exit 1; fi

info=$(dpkg-deb -I "$deb")
check "grep -q '^ Depends:.*libwebkit2gtk-4.1' <<<\"\$info\"" \
      "the package's dependencies were not computed from the binary: $(grep Depends <<<"$info")"
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/orvindel usr/share/applications/orvindel.desktop \
         usr/share/metainfo/org.orvindel.browser.metainfo.xml usr/share/man/man1/orvindel.1.gz \
         usr/share/doc/orvindel/copyright usr/share/doc/orvindel/changelog.Debian.gz; do
  check "grep -q ' \./$f\$' <<<\"\$contents\"" "dpkg-deb -c does not list $f"
done
dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"

# lintian: no error and no warning. It warns when run as root, which says
# nothing about the package; that one line is left out of its output.
lintian_out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) \
  || { echo "$lintian_out"; check false "lintian reports errors or warnings"; }
timed "lintian"
grep -v "running with root privileges" <<<"$lintian_out" | sed 's/^/lintian: /' || true

# Control-flow protection is compiled in (-fcf-protection), but Debian 12's
# own start-up objects (Scrt1.o, crti.o) carry no IBT/SHSTK note, so no
# program linked there can be marked with it: that check is left out.
hardening=$(hardening-check --nocfprotection "$root/bin/orvindel" 2>&1) \
  || { echo "$hardening"; check false "hardening-check fails on the packaged binary"; }
file_out=$(file -L "$root/bin/orvindel")
check "grep -q 'stripped' <<<\"\$file_out\" && ! grep -q 'not stripped' <<<\"\$file_out\"" \
      "the packaged binary is not stripped: $file_out"
sed 's/^/hardening-check: /' <<<"$hardening"
link=$(readelf --string-dump=.gnu_debuglink "$root/bin/orvindel" 2>/dev/null || true)
check "grep -q 'orvindel.debug' <<<\"\$link\"" "the packaged binary has no debug link to orvindel.debug"
symbols=$(readelf --sections "$build/orvindel.debug" 2>/dev/null || true)
check "grep -q '.debug_info' <<<\"\$symbols\"" "$build/orvindel.debug holds no debug information"
timed "hardening-check"

appstream=$(appstreamcli validate --pedantic --no-net \
            "$root/share/metainfo/org.orvindel.browser.metainfo.xml" 2>&1) \
  || { echo "$appstream"; check false "appstreamcli validate --pedantic rejects the metainfo"; }
check "desktop-file-validate '$root/share/applications/orvindel.desktop'" \
      "desktop-file-validate rejects the packaged entry"
# man as lintian runs it: any warning of groff is a failure.
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
               man --warnings -E UTF-8 -l -Tutf8 -Z "$root/share/man/man1/orvindel.1.gz" 2>&1 >/dev/null)
check "[ -z \"\$man_warnings\" ]" "man -l warns: $man_warnings"
timed "appstream, entry, manual"

if [ "$fail" -ne 0 ]; then echo "check_package: failed"; exit 1; fi
echo "check_package: passed ($(basename "$deb"))"
