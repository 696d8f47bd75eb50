# Part of `cmake --install`: puts the desktop entry in place with its Exec line naming the
# installed program by its full path, CMAKE_INSTALL_PREFIX/bin/talvane (DESTDIR is where it
# is staged, not where it will run).
set(tlv_exec "${CMAKE_INSTALL_PREFIX}/bin/talvane")
if(tlv_exec MATCHES "[\r\n]")
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break: ${tlv_exec}")
endif()
# The desktop entry's rules: an argument with a reserved character is quoted, and inside the
# quotes a backslash, double quote, backquote and dollar sign each take a backslash; then the
# value's own escaping doubles every backslash, and a literal percent sign is written twice.
if(tlv_exec MATCHES "[][ \t'\"\\><~|&;$*?#()`]")
  foreach(c "\\" "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" tlv_exec "${tlv_exec}")
  endforeach()
  set(tlv_exec "\"${tlv_exec}\"")
endif()
string(REPLACE "\\" "\\\\" tlv_exec "${tlv_exec}")
string(REPLACE "%" "%%" tlv_exec "${tlv_exec}")

file(READ "${tlv_desktop_source}" tlv_entry)
if(NOT tlv_entry MATCHES "\nExec=talvane ")
  message(FATAL_ERROR "${tlv_desktop_source} has no line \"Exec=talvane ...\"")
endif()
string(REPLACE "\nExec=talvane " "\nExec=${tlv_exec} " tlv_entry "${tlv_entry}")
file(WRITE "${tlv_desktop_staged}" "${tlv_entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${tlv_desktop_staged}")
