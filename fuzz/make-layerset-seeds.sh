#!/bin/sh
# Remakes the seeds of the layer-set fuzz target: the index files of the shell tests' layer sets,
# written by the content generator (pass its path, e.g. build/Debug/pavo_contentgen).
set -e
writer=${1:?usage: make-layerset-seeds.sh PATH/TO/pavo_contentgen}
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/corpus/LayerSet
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$seeds"
for description in "$here"/../tests/src/game/shell/data/*.layers; do
  name=$(basename "$description" .layers)
  "$writer" layerset "$description" "$tmp/$name"
  cp "$tmp/$name/layers.ini" "$seeds/$name.ini"
done
