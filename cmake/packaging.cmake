# Installed like any desktop program and packaged as Debian expects: the
# executable (stripped, its debug symbols kept in the build folder as
# orvindel.debug, which the binary names in its debug link), its desktop entry, AppStream metainfo, manual page, icons, the
# shipped language files, and the copyright and changelog in the package's
# documentation folder.
include(GNUInstallDirs)

# The one place the package's maintainer is named.
set(ORV_MAINTAINER "Quenmar Orvindel Team <orvindel@example.com>"
    CACHE STRING "Maintainer of the Debian package: a name and an address")
# The package's revision of this version: the package is 1.2.0.0-1, the
# changelog's latest entry names the same.
set(ORV_DEBIAN_REVISION 1)

install(TARGETS orvindel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian strips programs, after its symbols were copied out.
install(CODE "
  set(exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvindel\")
  execute_process(COMMAND ${CMAKE_OBJCOPY} --only-keep-debug \"\${exe}\"
                          ${CMAKE_BINARY_DIR}/orvindel.debug COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                          \"\${exe}\" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=orvindel.debug \"\${exe}\"
                          WORKING_DIRECTORY ${CMAKE_BINARY_DIR} COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES data/orvindel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo, copyright and changelog name the maintainer, the maker's
# site and the version given here.
set(ORV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
foreach(name org.orvindel.browser.metainfo.xml copyright changelog.Debian)
  configure_file(data/${name}.in ${ORV_PACKAGE_DIR}/${name} @ONLY)
endforeach()
install(FILES ${ORV_PACKAGE_DIR}/org.orvindel.browser.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/orvindel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The language files the program ships: its default language server.
install(DIRECTORY data/Language DESTINATION ${CMAKE_INSTALL_DATADIR}/orvindel)
file(COPY data/Language DESTINATION ${CMAKE_BINARY_DIR}/share/orvindel)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES data/icons/orvindel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME orvindel.png)
  # The same place in the build folder, so that a program run from there
  # finds its own icon as an installed one does.
  configure_file(data/icons/orvindel-${size}.png
                 ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps/orvindel.png COPYONLY)
endforeach()

# The manual page and the Debian changelog go in compressed, without a time
# stamp in the gzip header, so that two builds give the same bytes.
find_program(ORV_GZIP gzip REQUIRED)
set(ORV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orvindel)
set(ORV_COMPRESSED "")
foreach(source ${PROJECT_SOURCE_DIR}/data/orvindel.1 ${ORV_PACKAGE_DIR}/changelog.Debian)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${ORV_PACKAGE_DIR}/${name}.gz
    COMMAND ${ORV_GZIP} -9 -n -c ${source} > ${ORV_PACKAGE_DIR}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND ORV_COMPRESSED ${ORV_PACKAGE_DIR}/${name}.gz)
endforeach()
add_custom_target(orvindel_docs ALL DEPENDS ${ORV_COMPRESSED})
install(FILES ${ORV_PACKAGE_DIR}/orvindel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORV_PACKAGE_DIR}/changelog.Debian.gz ${ORV_PACKAGE_DIR}/copyright
        DESTINATION ${ORV_DOC_DIR})
# lintian takes a changelog of one entry for a first upload to Debian's
# archive, which must close its ITP bug; this package is not uploaded there.
install(FILES data/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME orvindel)

# make package: a .deb whose dependencies are computed from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvindel)
set(CPACK_PACKAGE_VENDOR "Quenmar")
set(CPACK_PACKAGE_CONTACT "${ORV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tabbed web browser built on WebKitGTK")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvindel is a desktop web browser whose pages are all shown by WebKitGTK.
It adds tabs with a side panel for redirected navigations, an address bar
that probes what is typed and searches it otherwise, a pop-up blocker that
asks, its own favorites, an RSS reader and news ticker, quick web search with
page translation, a user-agent switcher, a floating navigation bar, language
packs and a WYSIWYG page designer.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORV_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORV_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
