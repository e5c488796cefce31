# The content generator's composers: scene files, layer sets and ini files from parts with one owner
# each, the language table from UTF-8 sources, pictures with words from it, and movies with their
# pictures painted in. Good parts give the exact bytes the game reads; a bad part stops the build
# with its file and line.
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

# Words: a layer's picture carries the text of its key in the language given, so each language has
# its own picture; with --only-words only the worded pictures are written, and no index. Without a
# language, with a key the language lacks, or with ink that does not stand out from the face (WCAG's
# 4.5 : 1 under every letter), the set fails.
file(WRITE "${w}/words.layers"
  "[menu]\nmenu/plain 0 0 0 solid 8 8 #102030\nmenu/yes 0 0 1 solid 120 40 #f0e0c0 words=Interface.Yes ink=#201008\n")
run(ok layerset --words "${w}/lang" en "${WORDS_FONT}" "${w}/words.layers" "${w}/words_en")
run(ok layerset --words "${w}/lang" ru "${WORDS_FONT}" --only-words "${w}/words.layers" "${w}/words_ru")
file(GLOB_RECURSE russian RELATIVE "${w}/words_ru" "${w}/words_ru/*")
if(NOT russian STREQUAL "menu/yes.png")
  message(FATAL_ERROR "the Russian worded set holds ${russian}, not only menu/yes.png")
endif()
file(SHA256 "${w}/words_en/menu/yes.png" english_words)
file(SHA256 "${w}/words_ru/menu/yes.png" russian_words)
if(english_words STREQUAL russian_words)
  message(FATAL_ERROR "the English and the Russian words are the same picture")
endif()
# The ink is there: the face is light, the darkest pixel is the ink's.
execute_process(COMMAND convert "${w}/words_en/menu/yes.png" -alpha off -format "%[fx:int(minima*255+.5)]" info:
  OUTPUT_VARIABLE darkest RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR darkest GREATER 40)
  message(FATAL_ERROR "no words painted: the darkest channel is ${darkest} (rc ${rc})")
endif()
run("layer menu/yes: no text \"Interface.Yes\" (no language given)" layerset "${w}/words.layers" "${w}/words_none")
file(WRITE "${w}/missing.layers" "[menu]\nmenu/no 0 0 1 solid 120 40 #f0e0c0 words=Interface.No\n")
run("layer menu/no: no text \"Interface.No\" in the language en" layerset --words "${w}/lang" en "${WORDS_FONT}"
  "${w}/missing.layers" "${w}/missing")
file(WRITE "${w}/dim.layers" "[menu]\nmenu/dim 0 0 1 solid 120 40 #503a30 words=Interface.Yes ink=#201008\n")
run("layer menu/dim (en): the ink has a contrast of" layerset --words "${w}/lang" en "${WORDS_FONT}"
  "${w}/dim.layers" "${w}/dim")
file(WRITE "${w}/badword.layers" "[menu]\nmenu/x 0 0 1 solid 120 40 #f0e0c0 words=Yes\n")
run("badword.layers:2: words=<section>.<key>" layerset "${w}/badword.layers" "${w}/badword")

# Movies: a "picture" line becomes the painted shot (a whole-picture paint, then rectangles over it);
# every other line is kept as it stands. A picture before the size, an unknown shot, or a shot with
# words that is not marked "words" fails with the line.
file(WRITE "${w}/dusk.movie" "lanternmoor-movie 1\nsize 1025 576\npicture moor_dusk\nfscommand next 1\nwait 1\n")
run(ok movie "${w}/dusk.movie" "${w}/dusk.dat")
file(STRINGS "${w}/dusk.dat" lines)
list(LENGTH lines count)
list(GET lines 0 first)
list(GET lines 2 shot)
list(GET lines 3 whole)
math(EXPR before_last "${count} - 2")
list(GET lines ${before_last} next)
list(FILTER lines INCLUDE REGEX "^paint [0-9a-f]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+$")
list(LENGTH lines rectangles)
# The four lines before the rectangles and the two after them, nothing else.
math(EXPR expected_rectangles "${count} - 6")
if(NOT first STREQUAL "lanternmoor-movie 1" OR NOT shot STREQUAL "# moor_dusk" OR NOT whole MATCHES "^paint [0-9a-f]+$"
   OR NOT next STREQUAL "fscommand next 1" OR rectangles LESS 1000 OR NOT rectangles EQUAL expected_rectangles)
  message(FATAL_ERROR "the movie as written: \"${first}\", \"${shot}\", \"${whole}\", \"${next}\", ${rectangles} "
    "rectangles in ${count} lines")
endif()
file(WRITE "${w}/early.movie" "lanternmoor-movie 1\npicture moor_dusk\n")
run("early.movie:2: a picture before the movie's size" movie "${w}/early.movie" "${w}/early.dat")
file(WRITE "${w}/unknown.movie" "lanternmoor-movie 1\nsize 64 36\npicture nothing\n")
run("unknown.movie:3: picture nothing: no such shot" movie "${w}/unknown.movie" "${w}/unknown.dat")
file(WRITE "${w}/unmarked.movie" "lanternmoor-movie 1\nsize 1025 576\npicture letter_sheet\n")
run("unmarked.movie:3: picture letter_sheet: the letter's words need a language" movie --words "${w}/lang" en
  "${WORDS_FONT}" "${w}/unmarked.movie" "${w}/unmarked.dat")
