# cmake -DNM=nm -DARCHIVES=build/layers-archives.cmake -P cmake/check_link_lists.cmake
# Each library of the program links exactly the libraries of the program whose symbols its own
# objects use: a link nothing needs is a dependency that is not there, and a missing one holds only
# while another link happens to bring it.
# ARCHIVES sets QL_LOGIC_LIBRARIES and QL_WINDOW_LIBRARIES (names), QL_ARCHIVE_<name> (paths) and
# QL_OWN_LINKS_<name> (the libraries of those lists that <name> links directly).
cmake_minimum_required(VERSION 3.25)
include(${ARCHIVES})
set(libs ${QL_LOGIC_LIBRARIES} ${QL_WINDOW_LIBRARIES})

include(${CMAKE_CURRENT_LIST_DIR}/ql_archive_symbols.cmake)

foreach(lib IN LISTS libs)
  # What an object defines for good: a weak copy of an inline function may be in every user.
  ql_archive_symbols(${QL_ARCHIVE_${lib}} --defined-only "[TDBRCG]" defined)
  foreach(s IN LISTS defined)
    list(APPEND "def_${s}" ${lib})
  endforeach()
endforeach()

set(breaches "")
foreach(lib IN LISTS libs)
  ql_archive_symbols(${QL_ARCHIVE_${lib}} --undefined-only "U" used)
  list(REMOVE_DUPLICATES used)
  set(needs "")
  foreach(s IN LISTS used)
    if(DEFINED "def_${s}")
      foreach(owner IN LISTS "def_${s}")
        if(NOT owner STREQUAL lib AND NOT owner IN_LIST needs)
          list(APPEND needs ${owner})
          set("why_${lib}_${owner}" "${s}")
        endif()
      endforeach()
    endif()
  endforeach()
  set(links ${QL_OWN_LINKS_${lib}})
  foreach(n IN LISTS needs)
    if(NOT n IN_LIST links)
      list(APPEND breaches "${lib} uses ${n} (${why_${lib}_${n}}) without linking it")
    endif()
  endforeach()
  foreach(l IN LISTS links)
    if(NOT l IN_LIST needs)
      list(APPEND breaches "${lib} links ${l}, whose symbols it does not use")
    endif()
  endforeach()
endforeach()
ql_fail_on_breaches("Link lists differ from what the libraries use" "${breaches}")
message(STATUS "Every library links exactly what it uses: ${libs}")
