# The CMake package of orvek-codegen, installed in PREFIX/lib/cmake/OrvekCodeGen.
#
#   find_package(OrvekCodeGen REQUIRED)
#   orvek_generate(TASK acquire.json OUTPUT acquire.c)
#   add_executable(app main.c ${CMAKE_CURRENT_BINARY_DIR}/acquire.c)
#
# gives the imported program OrvekCodeGen::orvek-codegen, the path of the
# plug-in module in OrvekCodeGen_MODULE, and the function orvek_generate.
# Every path is found from this file's own place, so a moved installation
# still works.

if(CMAKE_VERSION VERSION_LESS 3.20)
  set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE)
  set(${CMAKE_FIND_PACKAGE_NAME}_NOT_FOUND_MESSAGE
      "OrvekCodeGen needs CMake 3.20 or later for the dependency files of its custom commands")
  return()
endif()

# find_package gives this file a policy scope of its own; the function below
# keeps the settings made here.  Ninja reads the dependency files as the
# program writes them, each path absolute or relative to the top build
# folder, so CMP0116 stays OLD: no transform of the file runs after each
# generation.
cmake_policy(VERSION 3.20...3.28)
cmake_policy(SET CMP0116 OLD)

get_filename_component(_orvek_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(OrvekCodeGen_MODULE "${_orvek_prefix}/lib/orvek-codegen/OrvekCodeGen.hbw")

if(NOT TARGET OrvekCodeGen::orvek-codegen)
  add_executable(OrvekCodeGen::orvek-codegen IMPORTED)
  # orvek_generate, which may be called where this file's variables are not
  # seen, finds the module through the program.
  set_target_properties(OrvekCodeGen::orvek-codegen PROPERTIES
    IMPORTED_LOCATION "${_orvek_prefix}/bin/orvek-codegen"
    ORVEK_MODULE "${OrvekCodeGen_MODULE}")
endif()

foreach(_orvek_file "${_orvek_prefix}/bin/orvek-codegen" "${OrvekCodeGen_MODULE}")
  if(NOT EXISTS "${_orvek_file}")
    set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE)
    set(${CMAKE_FIND_PACKAGE_NAME}_NOT_FOUND_MESSAGE
        "the installation in ${_orvek_prefix} has no ${_orvek_file}")
  endif()
endforeach()
unset(_orvek_file)
unset(_orvek_prefix)

# orvek_generate(TASK <file> OUTPUT <file.c> [CRLF] [LF] [VERIFY]
#                [VERIFY_TARGET <target>] [LINE_MARKERS] [OPTIONS <option>...]
#                [DEPENDS <file>...])
# orvek_generate(TASKS <file>... OUTPUTS <file.c>... [DEPFILE <file>] ...)
#
# Adds the custom command that generates OUTPUT and the header beside it
# (OUTPUT with ".h" for ".c") from the task file TASK.  TASK is relative to
# the current source folder, OUTPUT to the current binary folder.  The code
# is generated again when the task file, its template or the template's
# lookup table changes (read from the dependency file the program writes),
# when the program or its module changes, and when a DEPENDS file changes.
# The dependency file (OUTPUT with ".d" for ".c") is the command's first
# output and is rewritten on every run, while the source and header keep
# their time when their text stays: so the next build runs nothing, and
# Ninja does not compile again what uses an unchanged file.  CRLF writes
# CR LF line ends instead of line feeds (LF, the default, is accepted).
# VERIFY compiles the generated code with the project's C compiler (and its
# C++ compiler, when the project enables C++) before anything is written,
# failing the build with each message mapped to its template line;
# VERIFY_TARGET <target> does that too, with the target's include folders
# and compile definitions.  LINE_MARKERS writes #line markers, so that
# compilers and debuggers name the template's lines.  OPTIONS are passed on
# to `orvek-codegen generate`.  List OUTPUT among a target's sources, and
# the folder of OUTPUT among its include folders for the header.
#
# With TASKS, one command generates every task in one process, each to the
# "output" that its task file names (relative to the task file's folder);
# OUTPUTS lists those sources, relative to the current source folder like
# TASKS (or absolute), so that the build knows them.  Its dependency file,
# DEPFILE (relative to the current binary folder; by default one in
# CMakeFiles named after the tasks), names the inputs of every task.
function(orvek_generate)
  cmake_parse_arguments(PARSE_ARGV 0 _orvek "CRLF;LF;VERIFY;LINE_MARKERS"
                        "TASK;OUTPUT;VERIFY_TARGET;DEPFILE" "TASKS;OUTPUTS;OPTIONS;DEPENDS")
  if(_orvek_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvek_generate: unexpected arguments: ${_orvek_UNPARSED_ARGUMENTS}")
  endif()
  if(_orvek_TASKS OR _orvek_OUTPUTS)
    if(_orvek_TASK OR _orvek_OUTPUT OR NOT _orvek_TASKS OR NOT _orvek_OUTPUTS)
      message(FATAL_ERROR "orvek_generate: give TASK and OUTPUT, or TASKS and OUTPUTS")
    endif()
    set(outputBase "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    if(NOT _orvek_TASK OR NOT _orvek_OUTPUT)
      message(FATAL_ERROR "orvek_generate: give TASK <task file> and OUTPUT <source file>.c")
    endif()
    if(_orvek_DEPFILE)
      message(FATAL_ERROR "orvek_generate: DEPFILE goes with TASKS; the dependency file of "
                          "OUTPUT is OUTPUT with .d for .c")
    endif()
    set(_orvek_TASKS "${_orvek_TASK}")
    set(_orvek_OUTPUTS "${_orvek_OUTPUT}")
    set(outputBase "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(_orvek_CRLF AND _orvek_LF)
    message(FATAL_ERROR "orvek_generate: give CRLF or LF, not both")
  endif()
  set(tasks)
  foreach(taskFile IN LISTS _orvek_TASKS)
    cmake_path(ABSOLUTE_PATH taskFile BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE task)
    list(APPEND tasks "${task}")
  endforeach()
  set(outputs)
  set(folders)
  foreach(output IN LISTS _orvek_OUTPUTS)
    cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${outputBase}" NORMALIZE
               OUTPUT_VARIABLE source)
    if(NOT source MATCHES "\\.c$")
      message(FATAL_ERROR "orvek_generate: OUTPUT must name the source file, ending in .c: "
                          "${output}")
    endif()
    string(REGEX REPLACE "\\.c$" "" stem "${source}")
    list(APPEND outputs "${source}" "${stem}.h")
    cmake_path(GET source PARENT_PATH folder)
    list(APPEND folders "${folder}")
  endforeach()
  if(_orvek_TASK)
    set(depfile "${stem}.d")
    set(oneOutput -o "${source}")
  else()
    set(oneOutput)
    if(_orvek_DEPFILE)
      cmake_path(ABSOLUTE_PATH _orvek_DEPFILE BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                 NORMALIZE OUTPUT_VARIABLE depfile)
    else()
      string(SHA1 name "${tasks}")
      string(SUBSTRING "${name}" 0 12 name)
      set(depfile "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/orvek_generate_${name}.d")
    endif()
    cmake_path(GET depfile PARENT_PATH folder)
    list(APPEND folders "${folder}")
  endif()
  list(REMOVE_DUPLICATES folders)
  # The command runs in the top build folder.  For Ninja the rule's target
  # is the dependency file as Ninja names the command's first output, which
  # is relative to that folder; the Makefiles read the target relative to the
  # current binary folder, so they get it absolute.
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${depfile}" NORMALIZE insideBuild)
  if(insideBuild AND CMAKE_GENERATOR MATCHES "Ninja")
    cmake_path(RELATIVE_PATH depfile BASE_DIRECTORY "${CMAKE_BINARY_DIR}"
               OUTPUT_VARIABLE depfileArgument)
  else()
    set(depfileArgument "${depfile}")
  endif()
  # The folders are made now; Ninja makes them again when they are missing
  # before it runs the command, Make needs the command to.
  file(MAKE_DIRECTORY ${folders})
  set(makeFolders)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    set(makeFolders COMMAND "${CMAKE_COMMAND}" -E make_directory ${folders})
  endif()
  set(lineEnds)
  if(_orvek_CRLF)
    set(lineEnds --crlf)
  endif()
  set(checks)
  if(_orvek_VERIFY OR _orvek_VERIFY_TARGET)
    if(CMAKE_C_COMPILER)
      list(APPEND checks "--verify=${CMAKE_C_COMPILER}")
    else()
      list(APPEND checks --verify)
    endif()
    if(CMAKE_CXX_COMPILER)
      list(APPEND checks "--verify-cxx=${CMAKE_CXX_COMPILER}")
    endif()
    if(_orvek_VERIFY_TARGET)
      # Read when the build files are written, so the target may be defined
      # after this call; each folder and definition becomes one flag.
      set(includes "$<TARGET_PROPERTY:${_orvek_VERIFY_TARGET},INCLUDE_DIRECTORIES>")
      set(definitions "$<TARGET_PROPERTY:${_orvek_VERIFY_TARGET},COMPILE_DEFINITIONS>")
      list(APPEND checks
           "$<$<BOOL:${includes}>:--verify-flag=-I$<JOIN:${includes},$<SEMICOLON>--verify-flag=-I>>"
           "$<$<BOOL:${definitions}>:--verify-flag=-D$<JOIN:${definitions},$<SEMICOLON>--verify-flag=-D>>")
    endif()
  endif()
  if(_orvek_LINE_MARKERS)
    list(APPEND checks --line-markers)
  endif()
  if(_orvek_TASK)
    cmake_path(GET task FILENAME taskName)
    set(comment "Generating C code from ${taskName}")
  else()
    list(LENGTH tasks count)
    set(comment "Generating C code from ${count} task files")
  endif()
  get_target_property(module OrvekCodeGen::orvek-codegen ORVEK_MODULE)
  add_custom_command(
    OUTPUT "${depfile}" ${outputs}
    ${makeFolders}
    COMMAND OrvekCodeGen::orvek-codegen generate ${tasks} ${oneOutput} --depfile "${depfileArgument}"
            ${lineEnds} ${checks} ${_orvek_OPTIONS}
    DEPENDS ${tasks} OrvekCodeGen::orvek-codegen "${module}" ${_orvek_DEPENDS}
    DEPFILE "${depfile}"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    COMMENT "${comment}"
    VERBATIM COMMAND_EXPAND_LISTS)
endfunction()
