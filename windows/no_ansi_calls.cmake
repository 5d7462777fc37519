# Fails when the Windows core library calls a function that takes text in the ANSI code page: a
# Win32 "…A" entry point, a C library function that takes a narrow path or reads the narrow
# environment, or a file stream opened by a narrow name. Such a call mangles a user folder like C:\Users\张 老师 on a PC whose code page
# cannot spell it; the wide ("…W", _w…) forms must be used instead.
# Usage: cmake -DNM=<nm> -DLIBRARY=<archive> -P no_ansi_calls.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} --undefined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
execute_process(COMMAND ${NM} --undefined-only --demangle ${LIBRARY} OUTPUT_VARIABLE demangled RESULT_VARIABLE status_demangled)
if(NOT status EQUAL 0 OR NOT status_demangled EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()
set(narrow_c fopen freopen _open _sopen _sopen_s _stat _stat64 _access _mkdir _rmdir _unlink remove rename
    getenv _getenv _putenv _putenv_s _findfirst _findfirst64 _fullpath _chdir _getcwd _spawnv _execv system)
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *U +" "" name "${line}")
  string(REGEX REPLACE "^__imp_" "" called "${name}")
  if(called MATCHES "^[A-Z][A-Za-z0-9]*[a-z0-9]A$" OR called IN_LIST narrow_c)
    list(APPEND found ${called})
  endif()
endforeach()
# std::filesystem::path opens streams by its wide name; a std::string or char* name is narrow.
string(REGEX MATCHALL "std::basic_[io]?f(stream|ilebuf)<[^\n]*>::(basic_[io]?fstream|open)\\((char const\\*|std::[^\n]*basic_string<char)"
       streams "${demangled}")
list(APPEND found ${streams})
if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found ", " found)
  message(FATAL_ERROR "the Windows core calls code-page functions: ${found} (use the wide forms)")
endif()
