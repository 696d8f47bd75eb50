# Part of `cmake --install`, run as its first step (tlv_record_step begin) and as its last (end):
# keeps the prefix's record of what every install put in place there (InstallRecord.sh says
# what it holds), which README's uninstall reads. Not when staging into DESTDIR: a package's
# own machinery keeps that record on the machine it goes to.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(tlv_record_step STREQUAL "begin")
  execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/InstallRecord.sh" begin "${CMAKE_INSTALL_PREFIX}"
                  OUTPUT_VARIABLE tlv_record_state OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE tlv_status)
  if(NOT tlv_status EQUAL 0)
    message(FATAL_ERROR "Noting which folders of ${CMAKE_INSTALL_PREFIX} are there before the install failed (above).")
  endif()
else()
  execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/InstallRecord.sh" end "${CMAKE_INSTALL_PREFIX}"
                          "${tlv_record_state}" ${CMAKE_INSTALL_MANIFEST_FILES}
                  RESULT_VARIABLE tlv_status)
  if(NOT tlv_status EQUAL 0)
    message(FATAL_ERROR "The program is installed, but its record is not (above).")
  endif()
endif()
