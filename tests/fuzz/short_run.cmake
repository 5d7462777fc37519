# Builds the fuzz targets with clang in their own build folder and runs each one briefly on its
# seed corpus; fails on any crash, leak or failed check (the input is kept in BUILD/artifacts).
# Usage: cmake -DSOURCE=<tests/fuzz> -DBUILD=<folder> -DGENERATED=<main build>/generated
#              -DSECONDS=<per target> -P short_run.cmake
#   or   -DRUNS=<executions per target> in place of SECONDS; -DTARGETS=config+resolve picks targets.
find_program(CLANGXX NAMES clang++-14 clang++ REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                        -DGENERATED=${GENERATED}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz targets failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j2 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the fuzz targets failed:\n${out}")
endif()

if(DEFINED RUNS)
  set(limit -runs=${RUNS})
else()
  set(limit -max_total_time=${SECONDS})
endif()
if(DEFINED TARGETS)
  string(REPLACE "+" ";" targets "${TARGETS}")
else()
  set(targets base64 config command_args resolve lessons lesson_file lesson_ink request journal)
endif()

set(failed "")
foreach(target IN LISTS targets)
  string(TIMESTAMP started "%s")
  set(corpus ${BUILD}/corpus/${target})
  file(MAKE_DIRECTORY ${corpus} ${BUILD}/artifacts)
  execute_process(
    COMMAND ${BUILD}/fuzz_${target} ${limit} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${BUILD}/artifacts/${target}- ${corpus} ${SOURCE}/corpus/${target}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCH "stat::number_of_executed_units: *([0-9]+)" _ "${out}")
  set(runs "${CMAKE_MATCH_1}")
  string(REGEX MATCH "cov: *([0-9]+)" _ "${out}")
  if(status EQUAL 0)
    string(TIMESTAMP ended "%s")
    math(EXPR took "${ended} - ${started}")
    message(STATUS "fuzz_${target}: ${runs} runs in ${took} s, no crash")
  else()
    string(LENGTH "${out}" length)
    math(EXPR from "${length} - 6000")
    if(from LESS 0)
      set(from 0)
    endif()
    string(SUBSTRING "${out}" ${from} -1 tail)
    message(STATUS "fuzz_${target}: FAILED after ${runs} runs (status ${status}):\n${tail}")
    list(APPEND failed fuzz_${target})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "fuzz targets failed: ${failed}")
endif()
