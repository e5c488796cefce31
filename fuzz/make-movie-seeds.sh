#!/bin/sh
# Remakes the seeds of the movie fuzz targets: SWF files from our SWF writer (pass its path, e.g.
# build/Debug/tools/pavo_swfwrite) and the sample timelines the content build wrote into a program
# folder's res/movies (second argument, default build/Debug/game/res/movies).
set -e
writer=${1:?usage: make-movie-seeds.sh PATH/TO/pavo_swfwrite [PATH/TO/res/movies]}
here=$(cd "$(dirname "$0")" && pwd)
movies=${2:-$here/../build/Debug/game/res/movies}
swf=$here/corpus/SwfHeader
timeline=$here/corpus/MovieTimeline
mkdir -p "$swf" "$timeline"
"$writer" "$swf/plain.swf" --version 6 --size 320 240 --rate 12 --frames 24 --background 336699
"$writer" "$swf/compressed.swf" --compressed --version 10 --size 1025 576 --rate 29.97 --frames 300 --background ff8000
"$writer" "$swf/nobackground.swf" --version 8 --rate 1 --frames 3
"$writer" "$swf/zerorate.swf" --rate 0
"$writer" "$swf/compressed-black.swf" --compressed --size 1 1
cp "$movies"/*.dat "$swf/plain.swf" "$swf/compressed.swf" "$timeline/"
