# Fuzz targets of the readers owned by the platform's units beyond the engine and the reader of
# form files; each compiles the reader's own sources.
set(forms ${CMAKE_SOURCE_DIR}/platform/forms)
qmk_fuzz(fuzz_clipboard_formats
  SOURCES clipboard_formats_fuzz.cpp ${forms}/clipformats.cpp ${rtl}/sysutils.cpp
  INCLUDES ${rtl} ${forms}
  LIBS Qt6::Core)
