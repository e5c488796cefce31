# The workshop's lock15, puzzle and spy glass played by the real game, headless on the manual clock,
# on a copy of the program folder, from a profile the profile tool prepared at the workshop: one
# compiled demo per game (tests/e2e/data/<game>.demo), each played twice to the same frames. Each
# run exits 0; the game's sounds and its win sound come in order; the saved workshop holds the
# cabinet solved, and the last frame shows it in its solved look.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

# The lock15 from a profile without its state: the key on the shelf taken into the pool, then from
# the pool onto each knob in turn (it stays in hand, and the fourth uses it up), the tiles turned
# back into the picture (tests/e2e/data/lock15.demo: its seed makes the shuffle one turn from
# solved).
minigame_demo(lock15 "${game}" "${DATA_DIR}/lock15.demo" TWICE)
minigame_expect_sounds("${lock15_DIR}" "${game}" "the lock15" key_01 open_door won_lock15)
e2e_expect_items("${lock15_WORKSHOP}" "the lock15" open_lock15:solved)
minigame_expect_cabinet("${lock15_FRAME}" 692 310 SOLVED "the lock15")
# The shot with four keys in: the cover over the tiles gone (a tile's rosy sky where its dark brown
# was) and the skip button shown above the close-up: its plate's face whole (grey, red about 134,
# where the face still charging is drawn at half strength over the dark wall, about 87).
minigame_expect_channel("${lock15_SHOTS}/image1.png" 390 230 r GREATER 130 "the tiles uncovered")
minigame_expect_channel("${lock15_SHOTS}/image1.png" 390 68 r GREATER 110 "the skip button shown")

# The puzzle from a prepared state (tests/e2e/data/puzzle_state.xml: the anchor part at its place,
# five loose parts at known places): each loose part dragged onto a joined neighbour fuses.
minigame_demo(puzzle "${game}" "${DATA_DIR}/puzzle.demo" STATE "${DATA_DIR}/puzzle_state.xml" TWICE)
minigame_expect_sounds("${puzzle_DIR}" "${game}" "the puzzle"
  take_pic right_pic take_pic right_pic take_pic right_pic take_pic right_pic take_pic right_pic won_puzzle)
e2e_expect_items("${puzzle_WORKSHOP}" "the puzzle" open_puzzle:solved)
minigame_expect_cabinet("${puzzle_FRAME}" 872 310 SOLVED "the puzzle")
# The first shot: the loose parts' middles show the picture (bright sky or meadow) where the state
# put them, not the dark tray.
foreach(point "609;207" "609;480")
  list(GET point 0 x)
  list(GET point 1 y)
  minigame_expect_channel("${puzzle_SHOTS}/image1.png" ${x} ${y} g GREATER 90 "a loose part where the state put it")
endforeach()

# The spy glass: the lens moved over the view until its time is out; it is won and closes.
minigame_demo(spy_glass "${game}" "${DATA_DIR}/spy_glass.demo" TWICE)
minigame_expect_sounds("${spy_glass_DIR}" "${game}" "the spy glass" won_spy_glass)
e2e_expect_items("${spy_glass_WORKSHOP}" "the spy glass" open_spy_glass:solved)
if(spy_glass_WORKSHOP MATCHES "draw_fields=")
  message(FATAL_ERROR "the spy glass's close-up was still open when the game saved:\n${spy_glass_WORKSHOP}")
endif()
minigame_expect_cabinet("${spy_glass_FRAME}" 332 530 SOLVED "the spy glass")
# Inside the lens the closer view, drawn where its place in the field puts it, right over the plain
# view (its picture's pixel at the screen point minus (192, 114)); outside it the plain view (the
# field's layer at (192, 114)). The closer view is the same landscape with what only the glass
# shows: each point lies on such a thing, where the two pictures differ by far more than the
# tolerance, away from the glare in the lens's middle and the ticks at its rim.
set(spy "${game}/data/scenes/workshop/spy_glass")
function(expect_view shot x y picture ox oy what)
  math(EXPR px "${x} - ${ox}")
  math(EXPR py "${y} - ${oy}")
  minigame_rgb("${shot}" ${x} ${y} seen)
  minigame_rgb("${spy}/${picture}.png" ${px} ${py} expected)
  minigame_rgb_near("${seen}" "${expected}" 12 near)
  if(NOT near)
    message(FATAL_ERROR "${what}: (${x}, ${y}) of ${shot} is ${seen}, not ${picture}'s ${expected}")
  endif()
endfunction()
function(expect_closer shot x y what)
  expect_view("${shot}" ${x} ${y} _back_01 192 114 "${what}")
  # The plain view there differs, so the point tells the two apart.
  math(EXPR px "${x} - 192")
  math(EXPR py "${y} - 114")
  minigame_rgb("${spy}/back.png" ${px} ${py} plain)
  minigame_rgb("${shot}" ${x} ${y} seen)
  minigame_rgb_near("${seen}" "${plain}" 40 near)
  if(near)
    message(FATAL_ERROR "${what}: (${x}, ${y}) of ${shot} shows the plain view ${plain}")
  endif()
endfunction()
# The lens at (440, 340): the flag on the tower's roof; the plain view far from it.
expect_closer("${spy_glass_SHOTS}/image1.png" 428 229 "the lens at (440, 340)")
expect_closer("${spy_glass_SHOTS}/image1.png" 414 232 "the lens at (440, 340)")
expect_view("${spy_glass_SHOTS}/image1.png" 250 200 back 192 114 "outside the lens at (440, 340)")
# The lens at (500, 400): what lies in the meadow.
expect_closer("${spy_glass_SHOTS}/image2.png" 609 486 "the lens at (500, 400)")
expect_view("${spy_glass_SHOTS}/image2.png" 250 200 back 192 114 "outside the lens at (500, 400)")

foreach(name lock15 puzzle spy_glass)
  e2e_count_hashes("${${name}_HASHES}" count distinct)
  message(STATUS "${name}: won, ${count} frame hashes (${distinct} different), equal when played again")
endforeach()
