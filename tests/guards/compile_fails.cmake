# Compiles a real source of the program with one text of one file changed, and prints what the
# compiler says; the test that runs this passes only when that is the message of the guard it
# checks (PASS_REGULAR_EXPRESSION), so a source that compiles, or fails for another reason, fails.
#
#   cmake -DCOMPILER=c++ -DROOT=<repo> -DWORK=<scratch dir> -DSOURCE=<file compiled, repo-relative>
#         -DCHANGED=<file changed, repo-relative> -DFIND=<text> -DREPLACE=<text>
#         -DINCLUDES=<dirs joined by |> -DDEFINES=<definitions joined by |>
#         -DOPTIONS=<compile options joined by |> -P compile_fails.cmake
#
# The changed copy is written under WORK at the same relative path, and WORK is searched before
# the repository, so every include of the file reaches the copy.
foreach(var COMPILER ROOT WORK SOURCE CHANGED FIND)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compile_fails: ${var} is not given")
  endif()
endforeach()

file(READ "${ROOT}/${CHANGED}" text)
string(FIND "${text}" "${FIND}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "compile_fails: the text to change is no longer in ${CHANGED}: ${FIND}")
endif()
string(REPLACE "${FIND}" "${REPLACE}" text "${text}")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/${CHANGED}" "${text}")

set(compiled "${ROOT}/${SOURCE}")
if(SOURCE STREQUAL CHANGED)
  set(compiled "${WORK}/${SOURCE}")
endif()
set(flags -std=c++2b -fsyntax-only "-I${WORK}")
string(REPLACE "|" ";" includes "${INCLUDES}")
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
string(REPLACE "|" ";" defines "${DEFINES}")
foreach(define IN LISTS defines)
  list(APPEND flags "-D${define}")
endforeach()
string(REPLACE "|" ";" options "${OPTIONS}")
list(APPEND flags ${options})

execute_process(COMMAND "${COMPILER}" ${flags} "${compiled}" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(status EQUAL 0)
  message(FATAL_ERROR "compile_fails: ${SOURCE} compiled with the change; its guard no longer holds")
endif()
