#!/bin/sh
# Regenerates the shipped databases (data/blocks/*.txt) from their sources
# and prints the report. Needs root for apt-get, and network access to the
# Debian archive and the npm registry. The build never runs this.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# KX_GEN_WORK names a folder to keep the fetched sources in between runs
# (each step is skipped when its result is already there); by default a
# temporary folder is used and removed at the end.
if [ -n "${KX_GEN_WORK:-}" ]; then
    WORK=$KX_GEN_WORK
    mkdir -p "$WORK"
else
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT INT TERM
fi

# Source versions: keep in step with data/SOURCES.md.
DEB_PACKAGES="shared-mime-info=2.2-1 python3-puremagic=1.14-1 binwalk=2.3.4+dfsg1-1 \
libimage-exiftool-perl=12.57+dfsg-1 media-types=10.0.0 ruby-mime-types-data=3.2022.0105-1 \
pev=0.81-9 python3-pygments=2.14.0+dfsg-1 vim-runtime=2:9.0.1378-2+deb12u2 python3-yaml dpkg-dev curl \
ffmpeg=7:5.1.9-0+deb12u1 gdal-bin=3.6.2+dfsg-1+b2 openbabel=3.1.1+dfsg-9+b3 highlight-common=3.41-2 \
imagemagick-6.q16=8:6.9.11.60+dfsg-1.6+deb12u16 libassimp5=5.2.5~ds0-1+b1 sox=14.4.2+git20190427-3.5 \
libsox-fmt-all=14.4.2+git20190427-3.5 gpsbabel=1.8.0+ds-5"
# LibreOffice's type detection is read from the registry files of these
# packages, unpacked without installing LibreOffice.
LIBREOFFICE_VERSION=4:7.4.7-1+deb12u14
LIBREOFFICE_PACKAGES="libreoffice-common libreoffice-writer libreoffice-calc libreoffice-impress libreoffice-draw"
# FreeCAD's import types are read from its modules' settings files.
FREECAD_PACKAGE=freecad-common=0.20.2+dfsg1-4+deb12u1
FILE_SOURCE="file=1:5.44-3"
NPM_PACKAGES="mime-db@1.54.0 linguist-languages@9.6.0"
# The npm tarballs are checked against these digests before anything in them
# is read or run (the linguist data is read by importing its module).
NPM_SHA512="694e4426e20dd960de982700a76bc505fa7f9b810085626750d492c348b1b3bfe45db77a3e0eb8126c0990d745841f1a5add6c1f60935eb2f1a3f880195de83d  mime-db-1.54.0.tgz
aa4045cf78c7c897609819473fe946963d6c28232d5b0ef45adb7769d458309eb9fc25352e2ffc0363ffa4f4f4521d6d06a8595e0752fc57725a7a99d33977ec  linguist-languages-9.6.0.tgz"

echo "== Debian packages"
if [ "$(cat "$WORK/packages.stamp" 2>/dev/null)" != "$DEB_PACKAGES" ]; then
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $DEB_PACKAGES >/dev/null
    printf '%s' "$DEB_PACKAGES" > "$WORK/packages.stamp"
fi
command -v node >/dev/null && command -v npm >/dev/null || apt-get -o DPkg::Lock::Timeout=900 install -y -qq nodejs npm >/dev/null

. /etc/os-release
# The archive is whichever mirror this machine's apt already uses for the
# release's main component (read after the update above), so the generator
# works wherever apt works.
MIRROR=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk -v s="$VERSION_CODENAME" '$2 == s && $3 == "main" { sub("/$", "", $1); print $1; exit }')
[ -n "$MIRROR" ] || { echo "no apt source for $VERSION_CODENAME main is configured" >&2; exit 1; }

echo "== file magic sources ($FILE_SOURCE), through a private deb-src list"
mkdir -p "$WORK/apt/lists/partial" "$WORK/src"
printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
    "$MIRROR" "$VERSION_CODENAME" > "$WORK/apt/sources.list"
APT_PRIVATE="-o Dir::Etc::SourceList=$WORK/apt/sources.list -o Dir::Etc::SourceParts=$WORK/apt/none \
-o Dir::State::Lists=$WORK/apt/lists -o APT::Sandbox::User=root"
if [ ! -d "$WORK/src/file/magic/Magdir" ]; then
    # shellcheck disable=SC2086
    apt-get $APT_PRIVATE update -qq
    # shellcheck disable=SC2086
    (cd "$WORK/src" && apt-get $APT_PRIVATE source -qq --download-only "$FILE_SOURCE" >/dev/null)
    dpkg-source -x "$WORK"/src/file_*.dsc "$WORK/src/file" >/dev/null
fi

echo "== Debian archive indexes and the packages that install media-type definitions"
# The contents index (which files each package ships: the coverage report)
# and the AppStream data (the desktop entries' MimeType lines).
ARCHIVE=$MIRROR/dists/$VERSION_CODENAME/main
for f in Contents-amd64.gz dep11/Components-amd64.yml.gz binary-amd64/Packages.xz; do
    [ -f "$WORK/$(basename "$f")" ] || curl -sSf -o "$WORK/$(basename "$f")" "$ARCHIVE/$f"
done
# Packages that install usr/share/mime/packages/*.xml (found through the
# contents indexes; the list with versions is tools/gen/ext_mime_packages.txt),
# and GtkSourceView's language definitions.
if [ ! -d "$WORK/mimexml" ]; then
    mkdir -p "$WORK/debs" "$WORK/mimexml"
    # shellcheck disable=SC2046
    (cd "$WORK/debs" && apt-get download -qq $(cat "$ROOT/tools/gen/ext_mime_packages.txt") \
        libgtksourceview-5-common=5.6.2-1 >/dev/null)
    for d in "$WORK"/debs/*.deb; do
        p=$(basename "$d"); p=${p%%_*}
        mkdir -p "$WORK/mimexml/$p"
        dpkg-deb --fsys-tarfile "$d" | tar -x -C "$WORK/mimexml/$p" --wildcards './usr/share/mime/packages/*.xml' 2>/dev/null || true
    done
    dpkg-deb -x "$WORK"/debs/libgtksourceview-5-common_*.deb "$WORK/gsv"
fi

# unpack DEST PATTERN PACKAGE=VERSION...: the files of the packages that
# match PATTERN, unpacked into $WORK/DEST without installing the packages
# (skipped when these packages were unpacked there before).
unpack() {
    dest=$1 pattern=$2
    shift 2
    [ "$(cat "$WORK/$dest.stamp" 2>/dev/null)" = "$*" ] && return 0
    rm -rf "${WORK:?}/$dest" "$WORK/$dest.debs"
    mkdir -p "$WORK/$dest" "$WORK/$dest.debs"
    (cd "$WORK/$dest.debs" && apt-get -o APT::Sandbox::User=root download -qq "$@" >/dev/null)
    for d in "$WORK/$dest.debs"/*.deb; do
        dpkg-deb --fsys-tarfile "$d" | tar -x -C "$WORK/$dest" --wildcards "$pattern"
    done
    rm -rf "${WORK:?}/$dest.debs"
    printf '%s' "$*" > "$WORK/$dest.stamp"
}

echo "== LibreOffice's registry files and FreeCAD's module settings, unpacked"
LO_DEBS=
for p in $LIBREOFFICE_PACKAGES; do LO_DEBS="$LO_DEBS $p=$LIBREOFFICE_VERSION"; done
# shellcheck disable=SC2086
unpack libreoffice './usr/lib/libreoffice/share/.registry/*.xcd' $LO_DEBS
unpack freecad './usr/share/freecad/Mod/*/Init*.py' "$FREECAD_PACKAGE"

echo "== npm packages ($NPM_PACKAGES)"
mkdir -p "$WORK/npm"
# shellcheck disable=SC2086
(cd "$WORK/npm" && { [ -f mime-db-1.54.0.tgz ] || npm pack --silent $NPM_PACKAGES >/dev/null; } &&
    printf '%s\n' "$NPM_SHA512" | sha512sum --check --quiet)
for t in "$WORK"/npm/*.tgz; do
    d="${t%.tgz}"
    mkdir -p "$d"
    tar -xzf "$t" -C "$d"
done
node --input-type=module -e "
import * as L from 'file://$(echo "$WORK"/npm/linguist-languages-*/package/index.js)';
process.stdout.write(JSON.stringify(Object.fromEntries(Object.entries(L))));" > "$WORK/linguist.json"
perl "$ROOT/tools/gen/exiftool_types.pl" > "$WORK/exiftool.tsv"

echo "== generating"
# The curated tables (tools/gen/curated) are read in the order that
# tools/gen/curated.py lists them.
python3 "$ROOT/tools/gen/gen_databases.py" \
    --file-magic "$WORK/src/file/magic/Magdir" \
    --binwalk-magic /usr/lib/python3/dist-packages/binwalk/magic \
    --puremagic /usr/lib/python3/dist-packages/puremagic/magic_data.json \
    --shared-mime /usr/share/mime/packages/freedesktop.org.xml \
    --mime-db "$(echo "$WORK"/npm/mime-db-*/package/db.json)" \
    --media-types /etc/mime.types \
    --ruby-mime-types /usr/share/ruby-mime-types-data/data/mime-types.json \
    --linguist "$WORK/linguist.json" \
    --exiftool "$WORK/exiftool.tsv" \
    --userdb /usr/share/pev/userdb.txt \
    --mime-packages "$WORK/mimexml" \
    --desktop-programs "$WORK/Components-amd64.yml.gz" \
    --gtksourceview "$WORK/gsv/usr/share/gtksourceview-5/language-specs" \
    --pygments \
    --vim-filetypes /usr/share/vim/vim90/filetype.vim \
    --program-tables "$WORK/program_tables.json" \
    --libreoffice-registry "$WORK/libreoffice/usr/lib/libreoffice/share/.registry" \
    --freecad-modules "$WORK/freecad/usr/share/freecad/Mod" \
    --highlight-filetypes /etc/highlight/filetypes.conf \
    --highlight-languages /usr/share/highlight/langDefs \
    --contents "$WORK/Contents-amd64.gz" \
    --packages-index "$WORK/Packages.xz" \
    --out "$ROOT/data/blocks"
python3 "$ROOT/tools/gen/validate_blocks.py" "$ROOT/data/blocks"
