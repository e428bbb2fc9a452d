# Run after a test program is linked (cmake -P): lists its cases and writes the ctest file that
# registers the program as SHARDS entries, each running every SHARDS-th case in one process
# (GoogleTest's own sharding), so every case runs exactly once.
#   -DEXE=program -DNAME=ctest-name -DOUT=file -DPER_SHARD=cases -DTIMEOUT=seconds
#   -DLIST_TIMEOUT=seconds
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT ${LIST_TIMEOUT})
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
# Cases are the indented lines; disabled ones do not run and take no share.
string(REGEX MATCHALL "\n  [^\n]+" cases "\n${listing}")
list(FILTER cases EXCLUDE REGEX "^\n  DISABLED_")
list(LENGTH cases count)
math(EXPR shards "(${count} + ${PER_SHARD} - 1) / ${PER_SHARD}")
if(shards LESS 1)
  set(shards 1)
endif()
set(script "")
math(EXPR last "${shards} - 1")
foreach(i RANGE ${last})
  math(EXPR n "${i} + 1")
  set(test "${NAME}:${n}/${shards}")
  string(APPEND script "add_test([==[${test}]==] [==[${EXE}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${TIMEOUT} "
    "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}]==] LABELS [==[${NAME}]==])\n")
endforeach()
file(WRITE "${OUT}" "${script}")
