# The profile tool on a fresh per-user folder: a Cyrillic player created and named in
# "settings.ini", values written with the store's checksum and read back by a later process, a
# field's saved state picked out of its scene's state, another profile read without becoming
# current, and a tampered file refused as the game refuses it.
set(data "${WORK_DIR}/data")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${data}")

# Runs the tool; RC and OUT get its exit code and standard output (stripped).
function(tool rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${data}" PAVO_HEADLESS=1 ${PROFILE_TOOL} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Runs the tool and fails unless it exits with EXPECTED_RC and prints EXPECTED_OUT.
function(expect expected_rc expected_out)
  tool(rc out ${ARGN})
  if(NOT rc STREQUAL "${expected_rc}" OR NOT out STREQUAL "${expected_out}")
    message(FATAL_ERROR "profile_tool ${ARGN}: exit ${rc}, printed \"${out}\"; expected exit ${expected_rc}, \"${expected_out}\"")
  endif()
endfunction()

# No store yet: no current profile, nothing listed.
expect(1 "" current)
expect(0 "" list)

expect(0 "" create "Мария")
expect(0 "Мария" current)
expect(0 "041c043004400438044f" hex "Мария")
tool(rc file file)
if(NOT rc EQUAL 0 OR NOT file MATCHES "/Lanternmoor/profiles/profile0\\.prf$")
  message(FATAL_ERROR "the created profile's file is \"${file}\" (${rc})")
endif()
file(STRINGS "${file}" lines)
list(FIND lines "Name=041c043004400438044f" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the profile file does not hold the name's hex:\n${lines}")
endif()
if(NOT EXISTS "${data}/Lanternmoor/settings.ini")
  message(FATAL_ERROR "no settings.ini was written")
endif()

# Values: written in one process, read in the next (which checks the file's checksum).
expect(1 "" get Main LastScene)
expect(0 "" set Main LastScene "scene:hall")
expect(0 "scene:hall" get Main LastScene)
expect(0 "" set Scenes hall "<Scene draw_fields=\"safe\"><Field name=\"safe\" open=\"1\" /><Field name=\"main\" /></Scene>")
expect(0 "<Field name=\"safe\" open=\"1\" />" field hall safe)
expect(1 "" field hall door)
expect(1 "" field yard safe)

# A second player becomes current; the first is still read and written by name.
expect(0 "" create Bob)
expect(0 "Bob" current)
expect(0 "Bob\nМария" list)
expect(1 "" get Main LastScene)
expect(0 "scene:hall" --profile "Мария" get Main LastScene)
expect(0 "" --profile "Мария" set Main IsGameComplete 1)
expect(0 "1" --profile "Мария" get Main IsGameComplete)
expect(0 "Bob" current)
expect(0 "" select "Мария")
expect(0 "Мария" current)
expect(1 "" select Nobody)

# A value changed behind the store's back breaks the checksum: the store refuses the profile.
file(READ "${file}" text)
string(REPLACE "LastScene=scene:hall" "LastScene=scene:yard" text "${text}")
file(WRITE "${file}" "${text}")
tool(rc out get Main LastScene)
if(rc EQUAL 0)
  message(FATAL_ERROR "a tampered profile was read: \"${out}\"")
endif()
