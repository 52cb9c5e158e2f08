# Run by CPack on the staged files before it makes the .deb: Debian keeps manuals and changelogs
# compressed with gzip -9n (no name, no time stamp, so the package builds the same twice).
set(stage "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB_RECURSE manuals "${stage}/share/man/*.[1-9]")
foreach(file ${manuals} "${stage}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
