# Form descriptions compiled into the program as Qt resources under
# ":/forms/<name>", where TResourceStream and ReadFormResource find them.
#
# velmora_form_resources(<target> Unit30.dfm Unit31.dfm ...)
#   names each resource after the class in the file's header line
#   ("object Form30: TForm30" gives ":/forms/TForm30"), and stores the
#   description in its compact form (velmora_form_compiler), which the forms
#   read at start-up without parsing text; a text that does not parse fails
#   the build.
# velmora_named_resources(<target> <name> <file> [<name> <file> ...])
#   gives each file the name that follows it ("TGridLibLanguageConsts_RUS").

function(_velmora_add_form_resources target)
  set(files ${ARGN})
  if(NOT files)
    return()
  endif()
  get_property(count TARGET ${target} PROPERTY VELMORA_FORM_RESOURCE_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY VELMORA_FORM_RESOURCE_COUNT ${count})
  qt_add_resources(${target} "${target}_forms_${count}" PREFIX "/forms" FILES ${files})
endfunction()

function(velmora_form_resources target)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(path "${file}" ABSOLUTE)
    file(STRINGS "${path}" header LIMIT_COUNT 1 REGEX "^[ \t]*(object|inherited|inline)[ \t]")
    string(REGEX MATCH ":[ \t]*([A-Za-z_][A-Za-z0-9_]*)" found "${header}")
    if(NOT found)
      string(REGEX MATCH "^[ \t]*[a-z]+[ \t]+([A-Za-z_][A-Za-z0-9_]*)" found "${header}")
    endif()
    if(NOT CMAKE_MATCH_1)
      message(FATAL_ERROR "${file}: no 'object Name: TClass' header line")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(compact "${CMAKE_CURRENT_BINARY_DIR}/compact_forms/${name}")
    add_custom_command(OUTPUT "${compact}"
      COMMAND velmora_form_compiler "${path}" "${compact}"
      DEPENDS "${path}" velmora_form_compiler
      COMMENT "Compact form of ${file}"
      VERBATIM)
    set_source_files_properties("${compact}" PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS "${name}")
    list(APPEND files "${compact}")
  endforeach()
  _velmora_add_form_resources(${target} ${files})
endfunction()

function(velmora_named_resources target)
  set(args ${ARGN})
  set(files)
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(odd)
    message(FATAL_ERROR "velmora_named_resources: give a name and a file each time")
  endif()
  while(args)
    list(POP_FRONT args name file)
    get_filename_component(path "${file}" ABSOLUTE)
    set_source_files_properties("${path}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
    list(APPEND files "${path}")
  endwhile()
  _velmora_add_form_resources(${target} ${files})
endfunction()
