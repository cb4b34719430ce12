# The manual: the Markdown pages of docs/ as HTML, made at build time into
# bin/manual beside the programs, where Help > Manual of a build and of the
# Windows folder finds it; cmake/Install.cmake installs it into
# share/ravenquay/manual. The screenshots in docs/images go with it.
find_program(RAVENQUAY_CMARK cmark-gfm)
if(NOT RAVENQUAY_CMARK)
  message(FATAL_ERROR "cmark-gfm not found: it makes the manual's HTML (scripts/setup.sh installs it)")
endif()

set(RAVENQUAY_MANUAL_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/manual)
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB manual_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
set(manual_files)
foreach(page IN LISTS manual_pages)
  get_filename_component(name ${page} NAME_WE)
  set(html ${RAVENQUAY_MANUAL_DIR}/${name}.html)
  add_custom_command(OUTPUT ${html}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${RAVENQUAY_CMARK} -DINPUT=${page} -DOUTPUT=${html}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake
    COMMENT "Manual page ${name}.html")
  list(APPEND manual_files ${html})
endforeach()
foreach(image IN LISTS manual_images)
  get_filename_component(name ${image} NAME)
  add_custom_command(OUTPUT ${RAVENQUAY_MANUAL_DIR}/images/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${image} ${RAVENQUAY_MANUAL_DIR}/images/${name}
    DEPENDS ${image})
  list(APPEND manual_files ${RAVENQUAY_MANUAL_DIR}/images/${name})
endforeach()
add_custom_target(ravenquay_manual ALL DEPENDS ${manual_files})
