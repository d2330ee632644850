# Loads each trace of a fixed set with sorvane-load and compares the digests
# of its summary and detail exports with the recorded ones, so that a change
# meant only to make loads faster cannot change what a load shows.
#
#   cmake -DLOAD=... -DGEN=... -DSOURCE_DIR=... -DWORK=... [-DUPDATE=ON]
#         -P golden_exports.cmake
#
# UPDATE=ON writes the digests anew (after a change that alters exports on
# purpose).
set(DIGESTS ${SOURCE_DIR}/tests/data/golden/export_digests.txt)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Generated traces: name and generator arguments (kept small; the shapes
# matter, not the size).
set(GENERATED
  "gen_sdi_kind1|sdi --kind 1 --size-mb 0.4 --seed 11"
  "gen_sdi_kind2|sdi --kind 2 --size-mb 0.4 --seed 12"
  "gen_sdi_crlf_gzip|sdi --kind 1 --size-mb 0.2 --seed 13 --crlf --gzip"
  "gen_sdi_open_dump|sdi --size-mb 0.1 --seed 14 --hostile open-dump"
  "gen_sdl|sdl --size-mb 0.4 --seed 21"
  "gen_sdl_no_header|sdl --size-mb 0.2 --seed 22 --no-header"
  "gen_sdl_crlf|sdl --size-mb 0.2 --seed 23 --crlf"
  "gen_sdl_frame_group|sdl --size-mb 0.1 --seed 24 --hostile frame-group"
  "gen_sdl_backhaul_group|sdl --size-mb 0.1 --seed 25 --hostile backhaul-group")

set(CASES)
set(GENERATED_FILES)
foreach(entry ${GENERATED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 argtext)
  separate_arguments(args UNIX_COMMAND "${argtext}")
  set(out ${WORK}/${name}.txt)
  if(args MATCHES "--gzip")
    set(out ${WORK}/${name}.txt.gz)
  endif()
  execute_process(COMMAND ${GEN} ${args} ${out} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generator failed for ${name}: ${rc}")
  endif()
  list(APPEND CASES "${name}|${out}")
  list(APPEND GENERATED_FILES ${out})
endforeach()

file(GLOB FIXTURES ${SOURCE_DIR}/samples/*.txt ${SOURCE_DIR}/tests/data/sdi/*.txt
     ${SOURCE_DIR}/tests/data/sdl/*.txt)
list(SORT FIXTURES)
foreach(f ${FIXTURES})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  string(REGEX REPLACE "[/.]" "_" name "${rel}")
  list(APPEND CASES "${name}|${f}")
endforeach()

# Every generated trace in one load, read on worker threads and merged, and
# the two samples with the fixtures of each reader in one load.
list(FILTER GENERATED_FILES EXCLUDE REGEX "no_header")
string(JOIN "?" all_generated ${GENERATED_FILES})
list(APPEND CASES "all_generated_together|${all_generated}")
# (the header-less one is left out: its date, and so its place in the
# sorted list, follows the checkout's time).
file(GLOB SDL_FIXTURES ${SOURCE_DIR}/tests/data/sdl/*.txt)
list(FILTER SDL_FIXTURES EXCLUDE REGEX "no_header")
list(SORT SDL_FIXTURES)
string(JOIN "?" all_sdl ${SDL_FIXTURES})
list(APPEND CASES "sdl_fixtures_together|${all_sdl}")

set(lines)
foreach(entry ${CASES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 inputs)
  string(REPLACE "?" ";" inputs "${inputs}")
  execute_process(
    COMMAND ${LOAD} --summary ${WORK}/${name}.summary --detail ${WORK}/${name}.detail ${inputs}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sorvane-load failed for ${name}: ${rc}\n${err}")
  endif()
  # Text without a date of its own is dated by its file's last write: that
  # date is replaced by a mark before the digest.
  foreach(kind summary detail)
    file(READ ${WORK}/${name}.${kind} text)
    foreach(input ${inputs})
      file(TIMESTAMP ${input} day "%m/%d/%Y")
      string(REPLACE "${day}" "<file date>" text "${text}")
    endforeach()
    string(SHA256 digest_${kind} "${text}")
  endforeach()
  set(s ${digest_summary})
  set(d ${digest_detail})
  list(APPEND lines "${name} ${s} ${d}")
endforeach()

if(UPDATE)
  string(JOIN "\n" text ${lines})
  file(WRITE ${DIGESTS} "${text}\n")
  message(STATUS "wrote ${DIGESTS}")
  return()
endif()

file(STRINGS ${DIGESTS} recorded)
set(failed)
foreach(line ${lines})
  list(FIND recorded "${line}" at)
  if(at EQUAL -1)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    list(APPEND failed ${name})
  endif()
endforeach()
list(LENGTH recorded nrec)
list(LENGTH lines nnow)
if(NOT nrec EQUAL nnow)
  list(APPEND failed "(${nrec} recorded cases, ${nnow} run)")
endif()
if(failed)
  message(FATAL_ERROR "exports differ from the recorded ones: ${failed}\n"
          "the exports are in ${WORK}")
endif()
