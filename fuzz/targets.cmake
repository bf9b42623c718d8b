# Fuzz targets of the readers owned by the platform's units beyond the engine and the reader of
# form files; each compiles the reader's own sources.
set(forms ${CMAKE_SOURCE_DIR}/platform/forms)
qmk_fuzz(fuzz_clipboard_formats
  SOURCES clipboard_formats_fuzz.cpp ${forms}/clipformats.cpp ${rtl}/sysutils.cpp ${rtl}/charset.cpp ${rtl}/qtstring.cpp
  INCLUDES ${rtl} ${forms}
  LIBS Qt6::Core)

# The ".ole" reader of the object layer, with the object kinds that read their own streams.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
set(ole ${CMAKE_SOURCE_DIR}/platform/ole)
qmk_fuzz(fuzz_ole_stream
  SOURCES ole_stream_fuzz.cpp ${ole}/olestream.cpp ${ole}/olestorage.cpp ${ole}/oleobject.cpp
    ${ole}/textnote.cpp ${ole}/sketch.cpp ${forms}/qtext.cpp ${rtl}/qtstring.cpp ${rtl}/streams.cpp ${rtl}/sysutils.cpp ${rtl}/charset.cpp
    ${rtl}/classes.cpp
  INCLUDES ${rtl} ${forms} ${ole}
  LIBS Qt6::Widgets PkgConfig::GSF)
