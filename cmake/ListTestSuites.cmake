# Run after a GoogleTest program is linked (cmake -P): asks it for its cases and writes the CTest
# file that knows them, one test per suite, so that a suite's cases share one process start (under
# the sanitizers a start of a large test program costs a good part of a second), or one test per
# case when PER_CASE is set (programs whose cases each need a process of their own).
#
# -DPROGRAM=<test program> -DWORKDIR=<its working folder> -DOUT=<CTest file> [-DPER_CASE=ON]
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
endif()

# A parameter's printed value (after '#') may hold anything, a list separator among it.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(tests "")
set(counts "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT PER_CASE)
      list(APPEND tests "${suite}")
      list(APPEND counts 0)
    endif()
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
    if(PER_CASE)
      list(APPEND tests "${suite}.${CMAKE_MATCH_1}")
      list(APPEND counts 1)
    else()
      list(POP_BACK counts n)
      math(EXPR n "${n} + 1")
      list(APPEND counts ${n})
    endif()
  endif()
endforeach()

set(text "")
foreach(test count IN ZIP_LISTS tests counts)
  if(PER_CASE)
    set(filter "${test}")
  else()
    set(filter "${test}.*")
  endif()
  # The limit of one case, 300 s, grows with the cases a process runs, up to 15 minutes.
  math(EXPR limit "60 * ${count}")
  if(limit LESS 300)
    set(limit 300)
  elseif(limit GREATER 900)
    set(limit 900)
  endif()
  # The exit status alone tells a pass: CTest's SKIP_REGULAR_EXPRESSION would mark a test skipped
  # whatever its status, so a suite with one failing and one skipped case would pass unseen. A
  # skipped case (GTEST_SKIP) is said in its suite's output.
  string(APPEND text
    "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
    "TIMEOUT ${limit})\n"
    "list(APPEND discovered_tests [==[${test}]==])\n")
endforeach()
file(WRITE "${OUT}" "${text}")
