# qmk_forms_resources(TARGET file=ALIAS ...): embeds form files under /forms/ALIAS.
function(qmk_forms_resources target)
  set(files)
  foreach(entry ${ARGN})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 alias)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    list(APPEND files ${file})
  endforeach()
  qt_add_resources(${target} ${target}_forms PREFIX /forms FILES ${files})
endfunction()

# qmk_program(NAME MAIN main.cpp SOURCES units... FORMS file=ALIAS ... LIBS ...):
# the program's units and forms as NAME_units (tests link it too) and the executable NAME,
# built into <build>/<dir>/NAME.
function(qmk_program name)
  cmake_parse_arguments(P "" "MAIN" "SOURCES;FORMS;LIBS" ${ARGN})
  add_library(${name}_units OBJECT ${P_SOURCES})
  target_include_directories(${name}_units PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_units PUBLIC qmk_forms ${P_LIBS})
  if(P_FORMS)
    qmk_forms_resources(${name}_units ${P_FORMS})
  endif()
  add_executable(${name} ${P_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_units)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
