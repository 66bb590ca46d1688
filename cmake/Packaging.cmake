# The Debian package (scripts/package.sh): what `cmake --install` puts in place, with the manual
# page and Debian's documents, and dependencies worked out from the program by dpkg-shlibdeps.
# WebKit only recommends the codecs and the dictionaries; without them MP4 does not play and
# nothing is spell-checked, so the package depends on them.

# Debian wants manual pages and changelogs compressed, reproducibly (-n: no name or time).
find_program(GZIP gzip REQUIRED)
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
# The manual page names the version, which it takes from the project.
configure_file(${PROJECT_SOURCE_DIR}/res/Veltrisk.1 ${package_docs}/Veltrisk.1 @ONLY)
foreach(doc Veltrisk.1 changelog)
  if(doc STREQUAL "changelog")
    set(source ${PROJECT_SOURCE_DIR}/res/package/changelog)
  else()
    set(source ${package_docs}/${doc})
  endif()
  add_custom_command(OUTPUT ${package_docs}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_docs}
    COMMAND ${GZIP} -9n -c ${source} > ${package_docs}/${doc}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND package_doc_files ${package_docs}/${doc}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${package_doc_files})

install(FILES ${package_docs}/Veltrisk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_docs}/changelog.gz res/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrisk)

# Packing installs the program and the documents, which scripts/package.sh builds; not the
# tests and benchmarks a full build would make first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrisk)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane <veltrisk@corvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small single-window web browser")
set(CPACK_PACKAGE_DESCRIPTION
    "A web browser of one window with an address bar, bookmarks, pop-up windows\n\
of its own and a credentials prompt, built on WebKitGTK to run one web\n\
application well.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, \
gstreamer1.0-libav, gstreamer1.0-gl, gstreamer1.0-alsa, hunspell-en-us | hunspell-dictionary")
include(CPack)
