# Lists, for the programs that link the gRPC and protocol-buffer runtimes, every symbol name that the
# shared libraries loaded beside them (the protocol library and the core library) define or use:
# - OUTPUT.list, a dynamic list: a program exports these and nothing else, so the libraries bind to
#   the program's one copy of the runtimes, while the program's own thousands of symbols stay out of
#   its dynamic symbol table (which every symbol lookup of the start searches first);
# - OUTPUT.ld, a linker script that names them as undefined, so a program takes from the archives
#   what the libraries need besides what it uses itself, and nothing more.
#
# cmake -DNM=<nm> -DOUTPUT=<path without suffix> -DLIBRARIES=<lib;lib> -P program_exports.cmake
set(names)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -D --format=posix ${library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the symbols of ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # "name type [value size]"; a versioned name ("name@VERSION") is listed by its name.
    if(line MATCHES "^([^ @]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(dynamic_list "{\n")
set(linker_script "EXTERN(\n")
foreach(name IN LISTS names)
  string(APPEND dynamic_list "  \"${name}\";\n")
  string(APPEND linker_script "  ${name}\n")
endforeach()
string(APPEND dynamic_list "};\n")
string(APPEND linker_script ")\n")
# Rewritten only when they change, so the programs are linked again only then.
function(write_if_changed file content)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
write_if_changed(${OUTPUT}.list "${dynamic_list}")
write_if_changed(${OUTPUT}.ld "${linker_script}")
