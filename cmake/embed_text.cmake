# Writes OUTPUT, a C++ source that defines each NAME of NAMES as a char
# array holding the text of the file of the same place in FILES, so that a
# program carries files of the source tree with it. Run as
# cmake -DOUTPUT=... -DNAMES="a;b" -DFILES="x;y" -P embed_text.cmake.
set(source "// Written by the build from ${FILES}: edit those.\n")
foreach(name file IN ZIP_LISTS NAMES FILES)
  file(READ "${file}" text)
  if(text MATCHES "\\)embedded\"")
    message(FATAL_ERROR "${file} holds the text that ends the literal it goes in")
  endif()
  string(APPEND source "extern const char ${name}[];\n"
                       "const char ${name}[] = R\"embedded(${text})embedded\";\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
