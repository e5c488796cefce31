#!/bin/sh
# Makes the README's screenshots (docs/images/*.png) with the game itself: the real lanternmoor of
# the Release build plays a compiled demo headless on the manual clock, on fresh per-user folders,
# and takes its F11 screenshots; each is written with 256 colours to stay small.
#
#   scripts/make-screenshots.sh [build folder]     (default build/Release, as `make play` builds)
#
# The demo is the main road's start (tests/e2e/data/main_road.demo up to its first click in the
# hall, kept in step with the game by the e2e.main_road test) followed by scripts/screenshots.demo.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/Release"}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
out="$root/docs/images"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPAVO_TESTS=OFF
fi
cmake --build "$build" -j"${JOBS:-4}" --target lanternmoor pavo_democ

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/registry" "$work/data" "$work/runtime"
cp -a "$build/game" "$work/game"

# The road up to its first click in the hall, without its F11 presses (key 122); then the ending,
# its "+N" offsets counted from that click; "shot" becomes an F11 press. The header's total becomes
# the last update.
awk -v tail="$root/scripts/screenshots.demo" -v names="$work/names" '
    function flush() { for (i = 1; i <= n; i++) print kept[i] }
    /^[0-9]+ / && $2 == "click" && $3 == "data/scenes/hall" && !cut { cut = $1 }
    cut { next }
    /^[0-9]+ key-(down|up) 122$/ { next }
    { kept[++n] = $0 }
    END {
        if (!cut) { print "no click in the hall in the main road" > "/dev/stderr"; exit 1 }
        last = cut
        body = ""
        while ((getline line < tail) > 0) {
            if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
            split(line, w, " ")
            at = cut + substr(w[1], 2)
            rest = substr(line, length(w[1]) + 2)
            if (w[2] == "shot") {
                print w[3] > names
                body = body at " key-down 122\n" (at + 1) " key-up 122\n"
                at++
            } else {
                body = body at " " rest "\n"
            }
            if (at > last) last = at
        }
        for (i = 1; i <= n; i++) {
            if (kept[i] ~ /^total /) kept[i] = "total " last
            print kept[i]
        }
        printf "%s", body
    }' "$root/tests/e2e/data/main_road.demo" > "$work/shots.demo"

"$build/tools/pavo_democ" compile "$work/shots.demo" "$work/shots.dmo" "$work/game"
(cd "$work/game" && env -u DISPLAY -u WAYLAND_DISPLAY PAVO_HEADLESS=1 PAVO_CLOCK=manual \
    PAVO_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
    SDL_AUDIODRIVER=dummy ./lanternmoor -play -demofile="$work/shots.dmo" > "$work/run.txt" 2>&1) || {
    cat "$work/run.txt" >&2
    echo "make-screenshots: the game failed" >&2
    exit 1
}
if grep -q "Demo playback stopped" "$work/data/Lanternmoor/log.html"; then
    grep -o "Demo playback stopped[^<]*" "$work/data/Lanternmoor/log.html" >&2
    echo "make-screenshots: the demo went out of step with the game" >&2
    exit 1
fi

mkdir -p "$out"
i=0
while read -r name; do
    i=$((i + 1))
    shot="$work/data/Lanternmoor/_screenshots/image$i.png"
    if [ ! -f "$shot" ]; then
        echo "make-screenshots: the game took no screenshot for $name" >&2
        exit 1
    fi
    convert "$shot" -strip -dither None -colors 256 -define png:exclude-chunks=date,time \
        "PNG8:$out/$name.png"
    echo "$out/$name.png"
done < "$work/names"
