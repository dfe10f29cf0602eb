# A subsystem folder as two libraries: every .cpp of the folder but the named windows (and the files
# named apart, such as a program's main) joins the logic library `name` (Qt Core and Gui, and the
# lower libraries its symbols use), the windows make `name_ui` on top of it, Qt Widgets and the lower
# libraries the windows' symbols use. A file added to the folder joins the logic unless it is named a
# window. LINKS and UI_LINKS name exactly the libraries that define symbols the library's own objects
# use (as `nm` shows them), whether or not another link would bring them anyway.
#   ql_subsystem(name WINDOWS a.cpp ... APART main.cpp ... LINKS lower ... UI_LINKS lower ...)
function(ql_subsystem name)
  cmake_parse_arguments(S "" "" "WINDOWS;APART;LINKS;UI_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${S_WINDOWS} ${S_APART})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${S_LINKS} Qt6::Core Qt6::Gui)
  add_library(${name}_ui STATIC ${S_WINDOWS})
  target_link_libraries(${name}_ui PUBLIC ${name} ${S_UI_LINKS} Qt6::Widgets)
endfunction()
