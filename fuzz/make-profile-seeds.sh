#!/bin/sh
# Remakes the seeds that the whole-game demo's saved profiles give the profile, scene-state,
# pool-state and minigame-state fuzz targets: the profile each segment saved at its end, every
# scene state and pool in it, and every saved minigame field of the workshop behind its game's
# selector byte. Run e2e.whole_game first; pass the profile tool and that test's work folder, e.g.
#   fuzz/make-profile-seeds.sh build/Debug/tests/profile_tool build/Debug/tests/e2e/whole_game
set -e
tool=${1:?usage: make-profile-seeds.sh PATH/TO/profile_tool WHOLE_GAME_WORK_DIR}
work=$(cd "${2:?usage: make-profile-seeds.sh PATH/TO/profile_tool WHOLE_GAME_WORK_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# The minigame-state target picks its game by the first byte, in this order.
games="safe buro door_lock lock15 puzzle spy_glass gorelka musicbox chain mummy"
rm -f "$here"/corpus/Profile/whole_game_* "$here"/corpus/SceneState/whole_game_* \
  "$here"/corpus/PoolState/whole_game_* "$here"/corpus/MinigameState/whole_game_*
found=0
# The segments' first playbacks: the folders NN_<segment>, not their replays or restart checks.
for folder in "$work"/[0-9][0-9]_*/; do
  segment=$(basename "$folder")
  case $segment in *_again|*_resume) continue ;; esac
  data=$work/$segment/data
  profile=$(XDG_DATA_HOME=$data PAVO_HEADLESS=1 "$tool" file)
  cp "$profile" "$here/corpus/Profile/whole_game_$segment.prf"
  found=$((found + 1))
  # Scene states as the game wrote them: one line, escaped line breaks.
  tr -d '\r' < "$profile" | sed -n '/^\[Scenes\]$/,/^\[/p' | sed -n 's/^\([a-z0-9_]*\)=\(<.*\)$/\1 \2/p' |
    while read -r scene state; do
      printf '%s' "$state" | sed 's/\\n/\n/g' > "$here/corpus/SceneState/whole_game_${segment}_$scene.xml"
    done
  # The pools likewise.
  tr -d '\r' < "$profile" | sed -n '/^\[Pools\]$/,/^\[/p' | sed -n 's/^\([a-z0-9_]*\)=\(<.*\)$/\1 \2/p' |
    while read -r pool state; do
      printf '%s' "$state" | sed 's/\\n/\n/g' > "$here/corpus/PoolState/whole_game_${segment}_$pool.xml"
    done
  index=0
  for game in $games; do
    if state=$(XDG_DATA_HOME=$data PAVO_HEADLESS=1 "$tool" field workshop "$game" 2>/dev/null); then
      { printf "\\$(printf '%03o' $index)"; printf '%s' "$state"; } \
        > "$here/corpus/MinigameState/whole_game_${segment}_$game"
    fi
    index=$((index + 1))
  done
done
[ "$found" -gt 0 ] || { echo "no segment's saved data in $work" >&2; exit 1; }
echo "seeds from $found segments"
