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
# matter, not the size). Logs whose lines carry no year take this year from
# the clock and are left out (IOS debug, Synergy Lite, MPP); their readers'
# tests cover them.
set(GENERATED
  "gen_sdi_kind1|sdi --kind 1 --size-mb 0.4 --seed 11"
  "gen_sdi_kind2|sdi --kind 2 --size-mb 0.4 --seed 12"
  "gen_sdi_crlf_gzip|sdi --kind 1 --size-mb 0.2 --seed 13 --crlf --gzip"
  "gen_sdi_open_dump|sdi --size-mb 0.1 --seed 14 --hostile open-dump"
  "gen_sdl|sdl --size-mb 0.4 --seed 21"
  "gen_sdl_no_header|sdl --size-mb 0.2 --seed 22 --no-header"
  "gen_sdl_crlf|sdl --size-mb 0.2 --seed 23 --crlf"
  "gen_sdl_frame_group|sdl --size-mb 0.1 --seed 24 --hostile frame-group"
  "gen_sdl_backhaul_group|sdl --size-mb 0.1 --seed 25 --hostile backhaul-group"
  "gen_calls|calls --calls 40"
  "gen_ios_event.bin|ios-event --size-mb 0.1 --seed 32"
  "gen_jabber|jabber --size-mb 0.1 --seed 33"
  "gen_cusp_trace|cusp-trace --size-mb 0.1 --seed 36"
  "gen_cusp_log|cusp-log --size-mb 0.1 --seed 37"
  "gen_vcs|vcs --size-mb 0.1 --seed 38"
  "gen_broadworks|broadworks --size-mb 0.1 --seed 39"
  "gen_tps.xml|tps --size-mb 0.1 --seed 40"
  "gen_pcap.pcap|pcap --size-mb 0.1 --seed 41"
  "gen_pcap_be.pcap|pcap --size-mb 0.1 --seed 42 --big-endian"
  "gen_webex_app|webex-app --size-mb 0.1 --seed 43"
  "gen_webex_cp|webex-cp --size-mb 0.1 --seed 44"
  "gen_tahoe|tahoe --size-mb 0.1 --seed 45")

set(CASES)
set(GENERATED_FILES)
foreach(entry ${GENERATED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 argtext)
  separate_arguments(args UNIX_COMMAND "${argtext}")
  set(out ${WORK}/${name}.txt)
  if(name MATCHES "\\.")
    set(out ${WORK}/${name})
  elseif(args MATCHES "--gzip")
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
     ${SOURCE_DIR}/tests/data/sdl/*.txt ${SOURCE_DIR}/tests/data/callflow/*.txt
     ${SOURCE_DIR}/tests/data/clients/* ${SOURCE_DIR}/tests/data/servers/*
     ${SOURCE_DIR}/tests/data/webex/*)
list(SORT FIXTURES)
foreach(f ${FIXTURES})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  string(REGEX REPLACE "[/.]" "_" name "${rel}")
  list(APPEND CASES "${name}|${f}")
endforeach()

# Every generated Unified CM trace in one load, read on worker threads and
# merged.
set(OTHER_GENERATED_FILES ${GENERATED_FILES})
list(FILTER GENERATED_FILES INCLUDE REGEX "/gen_sd[il]")
string(JOIN "?" all_generated ${GENERATED_FILES})
list(APPEND CASES "all_generated_together|${all_generated}")
# The other generated logs of every kind in one load: held-back kinds, files
# read on the GUI thread and on workers, merged.
list(FILTER OTHER_GENERATED_FILES EXCLUDE REGEX "/gen_sd[il]")
string(JOIN "?" other_generated ${OTHER_GENERATED_FILES})
list(APPEND CASES "other_generated_together|${other_generated}")
# The SDL fixtures in one load.
file(GLOB SDL_FIXTURES ${SOURCE_DIR}/tests/data/sdl/*.txt)
list(SORT SDL_FIXTURES)
string(JOIN "?" all_sdl ${SDL_FIXTURES})
list(APPEND CASES "sdl_fixtures_together|${all_sdl}")

set(lines)
foreach(entry ${CASES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 inputs)
  string(REPLACE "?" ";" inputs "${inputs}")
  # Text without a date of its own is dated by its file's last write: each
  # input is copied under its own name and given one fixed time.
  set(copies)
  foreach(input ${inputs})
    get_filename_component(base ${input} NAME)
    file(COPY ${input} DESTINATION ${WORK}/in/${name})
    execute_process(COMMAND touch -d @981201600 ${WORK}/in/${name}/${base} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not set the time of ${base}")
    endif()
    list(APPEND copies ${WORK}/in/${name}/${base})
  endforeach()
  execute_process(
    COMMAND ${LOAD} --summary ${WORK}/${name}.summary --detail ${WORK}/${name}.detail ${copies}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sorvane-load failed for ${name}: ${rc}\n${err}")
  endif()
  foreach(kind summary detail)
    file(SHA256 ${WORK}/${name}.${kind} digest_${kind})
  endforeach()
  # A load of several files, read on worker threads above, gives the same
  # exports read one file after another.
  list(LENGTH copies ncopies)
  if(ncopies GREATER 1)
    execute_process(
      COMMAND ${LOAD} --sequential --summary ${WORK}/${name}.sequential.summary
              --detail ${WORK}/${name}.sequential.detail ${copies}
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "sorvane-load --sequential failed for ${name}: ${rc}\n${err}")
    endif()
    foreach(kind summary detail)
      file(SHA256 ${WORK}/${name}.sequential.${kind} sequential_${kind})
      if(NOT sequential_${kind} STREQUAL digest_${kind})
        list(APPEND not_sequential "${name}.${kind}")
      endif()
    endforeach()
  endif()
  set(s ${digest_summary})
  set(d ${digest_detail})
  list(APPEND lines "${name} ${s} ${d}")
endforeach()

if(not_sequential)
  message(FATAL_ERROR "parallel and sequential loads differ: ${not_sequential}\n"
          "the exports are in ${WORK}")
endif()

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
