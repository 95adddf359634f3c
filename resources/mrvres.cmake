# Packs MRVRES (mrvres.rcc): the text and key tables, and every file in the packed folders,
# plus the text fonts taken from Debian's font packages at build time.
set(packed_top strings.txt file_errors.txt)
file(GLOB_RECURSE packed_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/key_tables/*.txt
     ${CMAKE_CURRENT_SOURCE_DIR}/fonts/*.otf ${CMAKE_CURRENT_SOURCE_DIR}/fonts/*.ttf
     ${CMAKE_CURRENT_SOURCE_DIR}/fonts/*.txt
     ${CMAKE_CURRENT_SOURCE_DIR}/menu/*
     ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*
     ${CMAKE_CURRENT_SOURCE_DIR}/bitmaps/*
     ${CMAKE_CURRENT_SOURCE_DIR}/cursors/*
     ${CMAKE_CURRENT_SOURCE_DIR}/icons/*
     ${CMAKE_CURRENT_SOURCE_DIR}/help/*)
list(FILTER packed_files EXCLUDE REGEX "(\\\\.py|\\\\.cmake|\\\\.sh|/README[^/]*)$")

# The text faces: packed under fonts/ beside the music fonts, licences in fonts/.
set(system_fonts
    /usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf
    /usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
foreach(font IN LISTS system_fonts)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: run scripts/setup (fonts-dseg, fonts-dejavu-core)")
  endif()
endforeach()

set(qrc ${CMAKE_CURRENT_BINARY_DIR}/mrvres.qrc)
set(qrc_text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n")
set(qrc_depends)
foreach(f IN LISTS packed_top packed_files)
  string(APPEND qrc_text "    <file alias=\"${f}\">${CMAKE_CURRENT_SOURCE_DIR}/${f}</file>\n")
  list(APPEND qrc_depends ${CMAKE_CURRENT_SOURCE_DIR}/${f})
endforeach()
foreach(font IN LISTS system_fonts)
  get_filename_component(name ${font} NAME)
  string(APPEND qrc_text "    <file alias=\"fonts/${name}\">${font}</file>\n")
  list(APPEND qrc_depends ${font})
endforeach()
string(APPEND qrc_text "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${qrc} CONTENT "${qrc_text}" @ONLY)

add_custom_command(
  OUTPUT ${MORVANE_BIN_DIR}/mrvres.rcc
  COMMAND Qt6::rcc --binary ${qrc} -o ${MORVANE_BIN_DIR}/mrvres.rcc
  DEPENDS ${qrc} ${qrc_depends}
  COMMENT "Packing mrvres.rcc")
add_custom_target(mrvres ALL DEPENDS ${MORVANE_BIN_DIR}/mrvres.rcc)
