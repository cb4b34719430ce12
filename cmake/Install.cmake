# Installed like a desktop program (`cmake --install`, and the Debian package):
# both executables, the default mode table, the manual in HTML, sample files,
# a menu entry with its icon, "Open with" for Cabrillo logs, metainfo for
# software centres and manual pages.
#
# The programs find the installed MODE.txt as ../share/ravenquay from their own
# folder, so an unpacked tree works wherever it lies. The country file cty.dat
# is not installed: Debian's hamradio-files puts it in /usr/share/hamradio-files,
# where the programs look after the user's config folder, and keeps it current.
include(GNUInstallDirs)

set(RAVENQUAY_APP_ID "org.example.Ravenquay" CACHE STRING
  "Reverse-DNS id of the desktop entry, the metainfo and the icon")
set(RAVENQUAY_HOMEPAGE "https://example.org/ravenquay" CACHE STRING "The project's web site")
set(RAVENQUAY_AUTHOR "the Ravenquay team")
set(RAVENQUAY_MAINTAINER "Ravenquay team <info@example.org>")
set(RAVENQUAY_COPYRIGHT_YEAR 2026)
# The release's date, not the build's: the same sources give the same files.
set(RAVENQUAY_RELEASE_DATE 2026-12-15)
set(RAVENQUAY_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 00:00:00 +0000")
set(RAVENQUAY_RELEASE_EPOCH 1797292800)

set(RAVENQUAY_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ravenquay)
set(RAVENQUAY_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ravenquay)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The programs look for their default MODE.txt in ../share/ravenquay; "
    "with bin=${CMAKE_INSTALL_BINDIR} and share=${CMAKE_INSTALL_DATADIR} they will not find it.")
endif()

set(desktop_src ${PROJECT_SOURCE_DIR}/resources/desktop)
set(packaging_src ${PROJECT_SOURCE_DIR}/packaging)
set(out ${CMAKE_BINARY_DIR}/install-files)
configure_file(${desktop_src}/ravenquay.desktop.in ${out}/${RAVENQUAY_APP_ID}.desktop @ONLY)
configure_file(${desktop_src}/ravenquay.metainfo.xml.in ${out}/${RAVENQUAY_APP_ID}.metainfo.xml @ONLY)
configure_file(${desktop_src}/Ravenquay.1.in ${out}/Ravenquay.1 @ONLY)
configure_file(${desktop_src}/ravenquay-convert.h2m.in ${out}/ravenquay-convert.h2m @ONLY)
configure_file(${packaging_src}/copyright.in ${out}/copyright @ONLY)
configure_file(${packaging_src}/changelog.in ${out}/changelog @ONLY)

# Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(RAVENQUAY_GZIP gzip REQUIRED)
find_program(RAVENQUAY_HELP2MAN help2man)
set(generated_files ${out}/Ravenquay.1.gz ${out}/changelog.gz)
add_custom_command(OUTPUT ${out}/Ravenquay.1.gz
  COMMAND ${RAVENQUAY_GZIP} -9nc ${out}/Ravenquay.1 > ${out}/Ravenquay.1.gz
  DEPENDS ${out}/Ravenquay.1)
add_custom_command(OUTPUT ${out}/changelog.gz
  COMMAND ${RAVENQUAY_GZIP} -9nc ${out}/changelog > ${out}/changelog.gz
  DEPENDS ${out}/changelog)

# The converter's page comes from its own --help, so it follows its options.
if(RAVENQUAY_HELP2MAN)
  add_custom_command(OUTPUT ${out}/ravenquay-convert.1.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${RAVENQUAY_RELEASE_EPOCH}
            ASAN_OPTIONS=detect_leaks=0
            ${RAVENQUAY_HELP2MAN} --no-info --section=1 --include=${out}/ravenquay-convert.h2m
            --output=${out}/ravenquay-convert.1 $<TARGET_FILE:ravenquay-convert>
    COMMAND ${RAVENQUAY_GZIP} -9nf ${out}/ravenquay-convert.1
    DEPENDS ravenquay-convert ${out}/ravenquay-convert.h2m)
  list(APPEND generated_files ${out}/ravenquay-convert.1.gz)
else()
  message(WARNING "help2man not found: ravenquay-convert gets no manual page (scripts/setup.sh installs it)")
endif()

# The icon at the usual hicolor sizes, drawn by the program that draws the
# window icon.
if(TARGET Qt6::Gui)
  add_executable(ravenquay_draw_icon ${PROJECT_SOURCE_DIR}/resources/icon/DrawIcon.cpp)
  target_link_libraries(ravenquay_draw_icon PRIVATE Qt6::Gui)
  ravenquay_warnings(ravenquay_draw_icon)
  set(icon_sizes 16 22 24 32 48 64 128 256)
  set(icons)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icons ${out}/icons/hicolor/${size}x${size}/apps/${RAVENQUAY_APP_ID}.png)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:ravenquay_draw_icon> --hicolor ${out}/icons/hicolor ${RAVENQUAY_APP_ID}
            ${icon_sizes}
    DEPENDS ravenquay_draw_icon)
  list(APPEND generated_files ${icons})
endif()
add_custom_target(ravenquay_install_files ALL DEPENDS ${generated_files})

install(TARGETS ravenquay-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/MODE.txt ${PROJECT_SOURCE_DIR}/resources/CONTESTS.txt
              ${PROJECT_SOURCE_DIR}/resources/CABRILLO-HEADER.txt
              ${PROJECT_SOURCE_DIR}/resources/SCORING.txt
        DESTINATION ${RAVENQUAY_DATA_DIR})
# The manual beside the data files, where Help > Manual looks for it; Debian
# systems may leave out /usr/share/doc, the program's own folder they keep.
install(DIRECTORY ${RAVENQUAY_MANUAL_DIR}/ DESTINATION ${RAVENQUAY_DATA_DIR}/manual)
install(FILES ${out}/copyright ${out}/changelog.gz DESTINATION ${RAVENQUAY_DOC_DIR})
# The sample log, and the files the first steps of the README and the manual
# try the recipes on.
install(FILES ${PROJECT_SOURCE_DIR}/resources/sample.cbr
              ${PROJECT_SOURCE_DIR}/tests/fixtures/first-steps/contest.cbr
              ${PROJECT_SOURCE_DIR}/tests/fixtures/first-steps/logbook.adi
              ${PROJECT_SOURCE_DIR}/tests/fixtures/first-steps/header.txt
        DESTINATION ${RAVENQUAY_DOC_DIR}/examples)
if(RAVENQUAY_HELP2MAN)
  install(FILES ${out}/ravenquay-convert.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET ravenquay)
  install(TARGETS ravenquay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${out}/Ravenquay.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${out}/${RAVENQUAY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${out}/${RAVENQUAY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${desktop_src}/ravenquay-cabrillo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${RAVENQUAY_APP_ID}.xml)
  install(DIRECTORY ${out}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
