#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop needs from it with the
# freedesktop validators, then builds the Debian package from the same build and lists it.
#   packaging/check_install.sh BUILD_DIR VERSION HOMEPAGE CONTACT
set -euo pipefail
build=$1
version=$2
homepage=$3
contact=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
id=org.kwz.vornell
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
mime=$share/mime/packages/vornell.xml

for file in "$prefix/bin/vornell" "$prefix/bin/vornell-tool"; do
    [ -x "$file" ] || fail "$file is not installed"
done

echo "== desktop entry"
# Hints count too: a clean entry prints nothing.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=vornell %f' "$desktop" || fail "the desktop entry does not pass the file to vornell"

echo "== AppStream metadata"
# The whole tree: the metadata, and the desktop entry its launchable names.
appstreamcli validate-tree --no-net --pedantic "$prefix" || fail "appstreamcli validate-tree"
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
[ "$release" = "$version" ] || fail "the newest release in the metadata is '$release', the build is $version"
xmllint --xpath '/component/screenshots/screenshot/image' "$metainfo" >/dev/null \
    || fail "the metadata has no screenshot"
url=$(xmllint --xpath 'string(/component/url[@type="homepage"])' "$metainfo")
[ "$url" = "$homepage" ] || fail "the metadata's home page is '$url', not $homepage"

echo "== HTML export"
# The generator comment names the project's address too.
printf '<node>\r\nx\r\n0\r\n<end node> 5P9i0s8y19Z\r\n' >"$scratch/x.qxt"
"$prefix/bin/vornell-tool" export-html "$scratch/x.qxt" "$scratch/x.html"
grep -qF "<!-- HTML created by Vornell 2.0 ($homepage) -->" "$scratch/x.html" \
    || fail "the HTML export's generator comment does not name $homepage"

echo "== copyright and changelog"
doc=$share/doc/vornell
grep -qx "License: GPL-3+" "$doc/copyright" || fail "the copyright file does not give the GPL-3+"
# The changelog's newest entry is the build's release, on the day the metadata gives.
zcat "$doc/changelog.gz" >"$scratch/changelog"
entry=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$entry" = "$version" ] || fail "the newest changelog entry is '$entry', the build is $version"
day=$(date -u -d "$(dpkg-parsechangelog -l "$scratch/changelog" -S Date)" +%F)
released=$(xmllint --xpath 'string(/component/releases/release[1]/@date)' "$metainfo")
[ "$day" = "$released" ] || fail "the changelog dates $version $day, the metadata $released"

echo "== MIME type"
xmllint --noout "$mime"
type=$(xmllint --xpath 'string(/*[local-name()="mime-info"]/*[local-name()="mime-type"]/@type)' "$mime")
grep -qx "MimeType=$type;" "$desktop" || fail "the desktop entry does not open $type"
# The database tool reads the file as the desktop will, and rejects what it cannot use.
cp -r "$share/mime" "$scratch/mime"
out=$(XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime" 2>&1) || fail "update-mime-database: $out"
[ -z "$out" ] || fail "update-mime-database: $out"
grep -qx "50:$type:\*\.qxt" "$scratch/mime/globs2" || fail "no glob *.qxt for $type"
grep -q "<qx-Vornell version" "$scratch/mime/magic" || fail "no magic for $type"

echo "== icons"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
xmllint --noout "$share/icons/hicolor/scalable/apps/$icon.svg"
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$png" ] || fail "no icon $png"
    # Width and height are the big-endian words at 16 and 20 of the PNG header.
    read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((header[2] << 8) + header[3]))
    height=$(((header[6] << 8) + header[7]))
    [ "${width}x$height" = "${size}x$size" ] || fail "$png is ${width}x$height, not ${size}x$size"
done

echo "== man pages"
for page in vornell vornell-tool; do
    man=$share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "no man page $page"
    out=$(zcat "$man" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1) || fail "groff $page: $out"
    [ -z "$out" ] || fail "groff $page: $out"
    # mandoc's style notes (such as long source lines) are no faults.
    out=$(zcat "$man" | mandoc -T lint -W warning 2>&1) || fail "mandoc $page: $out"
    [ -z "$out" ] || fail "mandoc $page: $out"
    zcat "$man" | grep -q "Vornell $version" || fail "the man page $page does not carry version $version"
done

echo "== Debian package"
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) \
    || fail "cpack -G DEB: $(cat "$scratch/cpack.log")"
deb=$(echo "$scratch/package"/vornell_"$version"_*.deb)
[ -f "$deb" ] || fail "no package vornell_${version}_*.deb"
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
expected=(
    ./usr/bin/vornell
    ./usr/bin/vornell-tool
    "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml"
    ./usr/share/mime/packages/vornell.xml
    "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    "./usr/share/icons/hicolor/48x48/apps/$id.png"
    ./usr/share/man/man1/vornell.1.gz
    ./usr/share/man/man1/vornell-tool.1.gz
    ./usr/share/doc/vornell/copyright
    ./usr/share/doc/vornell/changelog.gz
)
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
# Nothing of the build's own (tests, benchmarks) goes into the package.
unexpected=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") <<<"$listing" \
    | grep -v '/$' | grep -v '/icons/hicolor/[0-9x]*/apps/' || true)
[ -z "$unexpected" ] || fail "the package holds more than expected: $unexpected"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libqt6printsupport6 libqt6dbus6 qt6-qpa-plugins qt6-wayland; do
    grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done

echo "== lintian"
# Errors and warnings fail; so does any hardening the build should have or a compiler's note
# the strip should have dropped, which lintian reports as information only.
command -v lintian >/dev/null || fail "lintian is not installed"
out=$(lintian --pedantic --display-info --fail-on none --tag-display-limit 0 "$deb" 2>&1) \
    || fail "lintian could not check the package: $out"
out=$(grep -v '^running with root privileges' <<<"$out" || true)
bad=$(grep -E '^[EW]: |hardening-|binary-has-unneeded-section' <<<"$out" || true)
[ -z "$bad" ] || fail "lintian: $out"
echo "ok"
