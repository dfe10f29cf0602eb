# cmake -DNM=nm -DARCHIVES=build/layers-archives.cmake -P cmake/check_layer_symbols.cmake
# A logic library must link without any windows library: no symbol a logic library's objects leave
# undefined may be one that only a windows library defines. An include check misses a logic file
# that declares a window function itself and calls it; the archives do not.
# ARCHIVES sets QL_LOGIC_LIBRARIES and QL_WINDOW_LIBRARIES (names) and QL_ARCHIVE_<name> (paths).
cmake_minimum_required(VERSION 3.25)
include(${ARCHIVES})

include(${CMAKE_CURRENT_LIST_DIR}/ql_archive_symbols.cmake)

# Every symbol a logic library defines may be used by another logic library.
foreach(lib IN LISTS QL_LOGIC_LIBRARIES)
  ql_archive_symbols(${QL_ARCHIVE_${lib}} --defined-only "[A-Za-z]" defined)
  foreach(s IN LISTS defined)
    set("qll_${s}" 1)
  endforeach()
endforeach()
foreach(lib IN LISTS QL_WINDOW_LIBRARIES)
  ql_archive_symbols(${QL_ARCHIVE_${lib}} --defined-only "[A-Za-z]" defined)
  foreach(s IN LISTS defined)
    if(NOT DEFINED "qlw_${s}")
      set("qlw_${s}" ${lib})
    endif()
  endforeach()
endforeach()

find_program(CXXFILT c++filt)
set(breaches "")
foreach(lib IN LISTS QL_LOGIC_LIBRARIES)
  ql_archive_symbols(${QL_ARCHIVE_${lib}} --undefined-only "[A-Za-z]" used)
  list(REMOVE_DUPLICATES used)
  foreach(s IN LISTS used)
    if(DEFINED "qlw_${s}" AND NOT DEFINED "qll_${s}")
      set(shown "${s}")
      if(CXXFILT)
        execute_process(COMMAND ${CXXFILT} "${s}" OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
      list(APPEND breaches "${lib} uses ${shown}, which only ${qlw_${s}} defines")
    endif()
  endforeach()
endforeach()
ql_fail_on_breaches("Logic libraries must link without windows libraries" "${breaches}")
message(STATUS "Logic libraries link without windows: ${QL_LOGIC_LIBRARIES}")
