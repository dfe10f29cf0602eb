# A subsystem folder as two libraries: every .cpp of the folder but the named windows joins the
# logic library `name` (Qt Core and Gui, and the lower logic libraries it names), the windows make
# `name_ui` on top of it and of the lower windows libraries. A file added to the folder joins the
# logic unless it is named a window.
#   ql_subsystem(name WINDOWS a.cpp ... LINKS lower logic ... UI_LINKS lower _ui ...)
function(ql_subsystem name)
  cmake_parse_arguments(S "" "" "WINDOWS;LINKS;UI_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${S_WINDOWS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${S_LINKS} Qt6::Core Qt6::Gui)
  add_library(${name}_ui STATIC ${S_WINDOWS})
  target_link_libraries(${name}_ui PUBLIC ${name} ${S_UI_LINKS})
endfunction()
