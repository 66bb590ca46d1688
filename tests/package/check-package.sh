#!/usr/bin/env bash
# Packs the program built in <build folder> into <output folder> with CPack, checks the package
# holds what a person installs and nothing of the build tree, and prints its path.
set -euo pipefail
build="$1"
out="$2"
rm -rf "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 ||
  { cat "$out.log" >&2; exit 1; }
deb="$(ls "$out"/veltrisk_*.deb)"
fail() { echo "package: $*" >&2; exit 1; }

contents="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
for wanted in /usr/bin/Veltrisk /usr/share/applications/veltrisk.desktop \
    /usr/share/icons/hicolor/48x48/apps/veltrisk.png \
    /usr/share/icons/hicolor/scalable/apps/veltrisk.svg /usr/share/man/man1/Veltrisk.1.gz \
    /usr/share/doc/veltrisk/copyright /usr/share/doc/veltrisk/changelog.gz; do
  grep -qx "$wanted" <<<"$contents" || fail "no $wanted"
done
# Only the program, its entry, icons and documents; nothing of tests, benchmarks or companions.
unexpected="$(grep -v -e '/$' -e '^/usr/bin/Veltrisk$' -e '^/usr/share/applications/' \
  -e '^/usr/share/icons/hicolor/' -e '^/usr/share/man/man1/' -e '^/usr/share/doc/veltrisk/' \
  <<<"$contents" || true)"
[[ -z "$unexpected" ]] || fail "holds $unexpected"

depends="$(dpkg-deb -f "$deb" Depends)"
for wanted in libwebkit2gtk-4.1-0 libgtk-3-0 gstreamer1.0-libav gstreamer1.0-plugins-bad \
    gstreamer1.0-gl gstreamer1.0-alsa hunspell-en-us; do
  grep -q "$wanted" <<<"$depends" || fail "does not depend on $wanted: $depends"
done

# The manual page takes its version from the build; the changelog's newest entry must be for it.
version="$(dpkg-deb -f "$deb" Version)"
first_line() { dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$1" | gzip -dc | head -n 1; }
man="$(first_line /usr/share/man/man1/Veltrisk.1.gz)"
[[ "$man" == *"\"Veltrisk $version\""* ]] || fail "the manual page is not of $version: $man"
newest="$(first_line /usr/share/doc/veltrisk/changelog.gz)"
[[ "$newest" == "veltrisk ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"

if command -v lintian >/dev/null; then
  errors="$(lintian --no-tag-display-limit "$deb" 2>&1 | grep '^E:' || true)"
  [[ -z "$errors" ]] || fail "lintian: $errors"
fi
echo "$deb"
