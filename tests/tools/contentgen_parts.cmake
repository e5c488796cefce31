# The content generator's composers: scene files, layer sets and ini files from parts with one owner
# each, and the language table from UTF-8 sources. Good parts give the exact bytes the game reads;
# a bad part stops the build with its file and line.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Runs the generator; `expect` is "ok" or the text its error must hold.
function(run expect)
  execute_process(COMMAND "${CONTENTGEN}" ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pavo_contentgen ${ARGN} failed (${rc}): ${err}")
    endif()
  else()
    if(rc EQUAL 0)
      message(FATAL_ERROR "pavo_contentgen ${ARGN} succeeded, expected: ${expect}")
    endif()
    string(FIND "${err}" "${expect}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "pavo_contentgen ${ARGN}: expected \"${expect}\" in\n${err}")
    endif()
  endif()
endfunction()

function(expect_file path hex)
  file(READ "${path}" got HEX)
  if(NOT got STREQUAL hex)
    message(FATAL_ERROR "${path}:\n  got      ${got}\n  expected ${hex}")
  endif()
endfunction()

# The file holds exactly `text` (compared as bytes, so line ends count).
function(expect_text path text)
  string(HEX "${text}" hex)
  expect_file("${path}" "${hex}")
endfunction()

set(w "${WORK_DIR}")

# Scene: parts go before the closing tag in the order given, their declarations dropped.
file(WRITE "${w}/scene.xml" "<?xml version=\"1.0\"?>\n<Scene a=\"1\">\n  <Field name=\"main\"/>\n</Scene>\n")
file(WRITE "${w}/b.xml" "<?xml version=\"1.0\"?>\n<Field name=\"b\"/>")
file(WRITE "${w}/a.xml" "<Field name=\"a\"/>\n")
run(ok scene "${w}/out.xml" "${w}/scene.xml" "${w}/a.xml" "${w}/b.xml")
expect_text("${w}/out.xml"
  "<?xml version=\"1.0\"?>\n<Scene a=\"1\">\n  <Field name=\"main\"/>\n<Field name=\"a\"/>\n<Field name=\"b\"/>\n</Scene>\n")
file(WRITE "${w}/open.xml" "<Scene>\n<Field name=\"x\"/>\n")
run("open.xml:2: no closing </Scene>" scene "${w}/out2.xml" "${w}/open.xml")
file(WRITE "${w}/nested.xml" "<Field name=\"x\"/>\n<Scene/>\n")
run("nested.xml:2: a part holds fields" scene "${w}/out2.xml" "${w}/scene.xml" "${w}/nested.xml")

# Layer set: a part's layers join the first description's section; a part may not open one.
file(WRITE "${w}/set.layers" "[room]\nroom/back 0 0 0 solid 4 4 #102030\n")
file(WRITE "${w}/part.layers" "# one game's layers\nsafe/back 1 2 100 solid 2 2 #405060\n")
run(ok layerset "${w}/set.layers" "${w}/set" "${w}/part.layers")
expect_text("${w}/set/layers.ini" "[room]\r\nroom/back=0 0 4 4 0 255 0\r\nsafe/back=1 2 2 2 0 255 100\r\n")
if(NOT EXISTS "${w}/set/safe/back.png")
  message(FATAL_ERROR "the part's picture was not written")
endif()
# A veil keeps its opacity in the picture's alpha (scenes draw layers whole, not at the index's
# opacity): about 40 of 255 on average, never opaque.
file(WRITE "${w}/veil.layers" "[room]\nroom/_dust_fx 0 0 0 haze 200 150 #fff4e0 opacity=40\n")
run(ok layerset "${w}/veil.layers" "${w}/veil")
execute_process(COMMAND convert "${w}/veil/room/_dust_fx.png" -alpha extract -format "%[fx:int(mean*255+.5)] %[fx:int(maxima*255+.5)]" info:
  OUTPUT_VARIABLE alpha RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(alpha)
list(GET alpha 0 mean)
list(GET alpha 1 most)
if(NOT rc EQUAL 0 OR mean LESS 30 OR mean GREATER 50 OR most GREATER 100)
  message(FATAL_ERROR "the veil's alpha: mean ${mean}, most ${most} (rc ${rc})")
endif()
# A cut-out: the frame gets a see-through hole over the layer it names (here one of a part, read
# after it), a few pixels wider, and stays drawn elsewhere; the index does not carry the option.
file(WRITE "${w}/hud.layers" "[hud]\nhud/frame 10 10 0 solid 40 30 #402010 cutout=hud/button\n")
file(WRITE "${w}/button.layers" "hud/button 20 20 5 solid 8 6 #ffffff\n")
run(ok layerset "${w}/hud.layers" "${w}/hud" "${w}/button.layers")
expect_text("${w}/hud/layers.ini" "[hud]\r\nhud/frame=10 10 40 30 0 255 0\r\nhud/button=20 20 8 6 0 255 5\r\n")
# The button covers the frame's pixels 10..17 x 10..15; the hole reaches 4 further.
set(points "10,10" "17,15" "13,12" "7,12" "20,12" "2,2" "30,25" "13,24")
set(wanted "0 0 0 0 0 1 1 1")
set(got "")
foreach(point IN LISTS points)
  execute_process(COMMAND convert "${w}/hud/hud/frame.png" -format "%[fx:int(p{${point}}.a+.5)] " info:
    OUTPUT_VARIABLE a RESULT_VARIABLE rc)
  string(APPEND got "${a}")
endforeach()
string(STRIP "${got}" got)
if(NOT got STREQUAL wanted)
  message(FATAL_ERROR "the frame's alpha at ${points}: ${got}, expected ${wanted}")
endif()
file(WRITE "${w}/nohole.layers" "[hud]\nhud/frame 0 0 0 solid 4 4 #402010 cutout=hud/none\n")
run("nohole.layers:2: cutout names no other layer of the set: hud/none" layerset "${w}/nohole.layers" "${w}/nohole")
file(WRITE "${w}/header.layers" "\n[safe]\n")
run("header.layers:2: a part of a layer set has no section" layerset "${w}/set.layers" "${w}/set2" "${w}/header.layers")

# Ini: sections merged in first-named order, comments dropped, CRLF; a key two parts set fails,
# whatever its letter case (the game reads the ini lower-cased).
file(WRITE "${w}/1.ini" "; story\n[Game]\nStartScene=hall\n[Clusters]\nmanor=hall\n")
file(WRITE "${w}/2.ini" "[game]\nItemsInHog=7\n")
run(ok ini "${w}/game.ini" "${w}/1.ini" "${w}/2.ini")
expect_text("${w}/game.ini" "[Game]\r\nStartScene=hall\r\nItemsInHog=7\r\n[Clusters]\r\nmanor=hall\r\n")
file(WRITE "${w}/3.ini" "[GAME]\n\nstartscene = yard\n")
run("3.ini:3: \"game/startscene\" is set already at ${w}/1.ini:3" ini "${w}/x.ini" "${w}/1.ini" "${w}/3.ini")
file(WRITE "${w}/4.ini" "Loose=1\n")
run("4.ini:1: a key before any section" ini "${w}/x.ini" "${w}/4.ini")
file(WRITE "${w}/5.ini" "[Game]\njust words\n")
run("5.ini:2: expected \"key=value\"" ini "${w}/x.ini" "${w}/5.ini")

# Language table: UTF-16LE with a BOM; Cyrillic, a surrogate pair and an editor's UTF-8 BOM.
set(surrogates "34d81edd")
# The sources are files of data/lang: ru/a.ini starts with a BOM and holds "Да" and U+1D11E, xx/a.ini
# an overlong "/".
file(COPY "${DATA_DIR}/lang" DESTINATION "${w}")
run(ok lang "${w}/lang" "${w}/en.ini")
# FF FE, then "[Interface]\r\nYes=Yes\r\n" in 16-bit units.
expect_file("${w}/en.ini"
  "fffe5b0049006e0074006500720066006100630065005d000d000a005900650073003d005900650073000d000a00")
run(ok lang --language ru "${w}/lang" "${w}/ru.ini")
expect_file("${w}/ru.ini"
  "fffe5b0049006e0074006500720066006100630065005d000d000a005900650073003d0014043004${surrogates}0d000a00")
run("a.ini:3: not UTF-8" lang --language xx "${w}/lang" "${w}/xx.ini")
run("no language sources" lang --language de "${w}/lang" "${w}/de.ini")
