# A close-up and the inventory pool in a whole program (board_probe given a scene name): headless
# on the manual clock and driven by an input script, a click on the door opens the niche as a
# popup, a click on its coin sends the coin flying into the pool, the close button closes the
# niche, the mouse raises the pool, takes the coin out and uses it on the chest, which opens.
# Runs ended at chosen points show each step in their last frame; two whole runs draw the same
# frames.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

# The program's folder: the scene and its layer set, the pool's panel and the popup frame, all
# made by the content generator.
function(popup_run name close_at dir_var out_var)
  e2e_scene_run(${name} ${close_at} dir out SCENE popup XML popup_probe.xml INPUT popup_probe_input.txt
    LAYERS popup_probe.layers data/scenes/popup popup_interface.layers data/gui/interface
           popup_ramka.layers data/gui/ramka)
  set(${dir_var} "${dir}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The time of the first <what> the probe printed after <marker>: "main" is on top and no item is
# dragged from the start too.
function(popup_time_after text marker what out)
  string(FIND "${text}" "probe: ${marker} at" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no \"${marker}\" in:\n${text}")
  endif()
  string(SUBSTRING "${text}" ${at} -1 after)
  e2e_probe_time("${after}" "${what}" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Whether two "r g b" colours differ by at most <tolerance> in every channel.
function(popup_near a b tolerance out)
  string(REPLACE " " ";" la "${a}")
  string(REPLACE " " ";" lb "${b}")
  set(near TRUE)
  foreach(i RANGE 2)
    list(GET la ${i} ca)
    list(GET lb ${i} cb)
    math(EXPR d "${ca} - ${cb}")
    if(d LESS -${tolerance} OR d GREATER ${tolerance})
      set(near FALSE)
    endif()
  endforeach()
  set(${out} ${near} PARENT_SCOPE)
endfunction()

# Each (x y expected-colour what) of the list is the mean colour of that 4x4 square of the frame,
# give or take the display's rounding: the colours of the layer sets lie far further apart.
function(popup_expect_pixels png what)
  set(checks ${ARGN})
  list(LENGTH checks n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 4)
    math(EXPR iy "${i} + 1")
    math(EXPR ic "${i} + 2")
    math(EXPR iw "${i} + 3")
    list(GET checks ${i} x)
    list(GET checks ${iy} y)
    list(GET checks ${ic} expected)
    list(GET checks ${iw} name)
    e2e_mean_rgb("${png}" ${x} ${y} value)
    popup_near("${value}" "${expected}" 12 near)
    if(NOT near)
      message(FATAL_ERROR "${what}: ${name} at ${x},${y} is ${value}, not ${expected}")
    endif()
  endforeach()
endfunction()

# The colours of the layer sets.
set(ROOM "32 48 64")
set(DOOR "128 96 0")
set(CHEST_SHUT "96 0 96")
set(CHEST_OPEN "0 192 192")
set(NICHE "112 80 48")
set(NICHE_COIN "255 0 255")
set(CLOSE "160 128 96")
set(POOL_COIN "255 192 0")

# The whole run, twice: the same frames, every step in order.
popup_run(first 5500 first out)
popup_run(second 5500 second out2)
e2e_expect_same_frames("${first}" "${second}")
e2e_probe_time("${out}" "start" started)
e2e_probe_time("${out}" "field on top niche" opened)
e2e_probe_time("${out}" "item coin state pool" taken)
e2e_probe_time("${out}" "pool holds coin" arrived)
popup_time_after("${out}" "field on top niche" "field on top main" closed)
e2e_probe_time("${out}" "pool drag coin" picked)
e2e_probe_time("${out}" "item chest state open" used)
popup_time_after("${out}" "pool drag coin" "pool drag nothing" dropped)
# Script times count from the process start, the clock from its own origin.
set(order opened taken arrived closed picked used)
set(clicks 1010 1610 -1 2310 3710 3900)
foreach(i RANGE 5)
  list(GET order ${i} step)
  list(GET clicks ${i} click)
  if(i GREATER 0)
    math(EXPR before "${i} - 1")
    list(GET order ${before} previous)
    if(${step} LESS ${${previous}})
      message(FATAL_ERROR "${step} (${${step}} ms) came before ${previous} (${${previous}} ms):\n${out}")
    endif()
  endif()
  if(click GREATER -1)
    math(EXPR earliest "${started} + ${click}")
    if(${step} LESS earliest)
      message(FATAL_ERROR "${step} at ${${step}} ms, before its click at ${earliest} ms:\n${out}")
    endif()
  endif()
endforeach()
# The coin flies: it reaches its place after it was taken, not at once.
if(NOT arrived GREATER taken)
  message(FATAL_ERROR "the coin was in the pool at ${arrived} ms, without a flight from ${taken} ms:\n${out}")
endif()
# Used, the coin goes back into the pool: no longer held, and still there.
if(NOT dropped EQUAL used)
  message(FATAL_ERROR "the coin was given back at ${dropped} ms, not with its use at ${used} ms:\n${out}")
endif()
string(REGEX MATCHALL "probe: pool holds [a-z ]+ at" holds "${out}")
list(GET holds -1 last_holds)
if(NOT last_holds STREQUAL "probe: pool holds coin at")
  message(FATAL_ERROR "the pool does not hold the coin at the end:\n${out}")
endif()
popup_expect_pixels("${first}/frame.png" "the last frame"
  276 96 "${CHEST_OPEN}" "the open chest"
  110 60 "${ROOM}" "the room where the niche was"
  30 100 "${DOOR}" "the door"
  58 208 "${POOL_COIN}" "the coin back in its place")

# Ended with the niche open and its coin still in it: the niche in its frame over the room.
popup_run(shown 1500 shown_dir out3)
e2e_expect_contains("${out3}" "probe: field on top niche" "the niche open at 1500 ms")
popup_expect_pixels("${shown_dir}/frame.png" "the open niche"
  110 60 "${NICHE}" "the niche"
  154 79 "${NICHE_COIN}" "the coin in the niche"
  158 147 "${CLOSE}" "the close button below the niche"
  276 96 "${CHEST_SHUT}" "the shut chest")

# Ended with the niche closed and the pool raised: the coin in the first place, the chest shut.
popup_run(pooled 3600 pooled_dir out4)
string(FIND "${out4}" "probe: pool drag coin" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the coin was taken out before the run ended at 3600 ms:\n${out4}")
endif()
popup_expect_pixels("${pooled_dir}/frame.png" "the raised pool"
  58 208 "${POOL_COIN}" "the coin in the first place"
  110 60 "${ROOM}" "the room where the niche was"
  154 79 "${ROOM}" "the room where the niche's coin was"
  30 100 "${DOOR}" "the door"
  276 96 "${CHEST_SHUT}" "the shut chest")
