# Run by CPack between installing into its staging folder and making the .deb:
# what a Debian package holds beyond the installed tree. The manual pages are
# compressed, as man-db and Debian's policy expect of a package, and the
# package's own changelog goes beside its copyright.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${page}")
    endif()
endforeach()

file(GLOB_RECURSE copyright "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/tavo/copyright")
if(NOT copyright)
    message(FATAL_ERROR "no share/doc/tavo/copyright in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
get_filename_component(docdir "${copyright}" DIRECTORY)
# SOURCE_DATE_EPOCH, when set, gives the date, so that the same sources make the same package.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(WRITE "${docdir}/changelog.Debian"
    "tavo (${version}) unstable; urgency=medium\n"
    "\n"
    "  * Packaged with CPack from the TAVO sources, version ${CPACK_PACKAGE_VERSION}.\n"
    "\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9nf "${docdir}/changelog.Debian" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip could not compress ${docdir}/changelog.Debian")
endif()
