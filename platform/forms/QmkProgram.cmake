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

# qmk_form_bindings(TARGET file=ALIAS ...): generates for each form file X.form.json the header
# X.form.h with its binding table, publishForm(), which the unit X.cpp includes.
function(qmk_form_bindings target)
  foreach(entry ${ARGN})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 file)
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(stem ${file} NAME)
    string(REGEX REPLACE "\\.json$" "" stem "${stem}")
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${dir}/${stem}.h)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${dir})
    add_custom_command(OUTPUT ${header}
      COMMAND qmk_formbind ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${header}
      DEPENDS qmk_formbind ${CMAKE_CURRENT_SOURCE_DIR}/${file}
      COMMENT "Generating the binding table of ${file}" VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# qmk_program(NAME MAIN NAME.cpp SOURCES units... FORMS file=ALIAS ... LIBS ...):
# the program's units and forms as NAME_units (tests link it too) and the executable NAME,
# built into <build>/<dir>/NAME.
function(qmk_program name)
  cmake_parse_arguments(P "" "MAIN" "SOURCES;FORMS;LIBS" ${ARGN})
  add_library(${name}_units OBJECT ${P_SOURCES})
  target_include_directories(${name}_units PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_units PUBLIC qmk_forms ${P_LIBS})
  if(P_FORMS)
    qmk_forms_resources(${name}_units ${P_FORMS})
    qmk_form_bindings(${name}_units ${P_FORMS})
  endif()
  add_executable(${name} ${P_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_units)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
