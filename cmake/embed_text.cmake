# Writes OUTPUT, a C++ source that defines each NAME of NAMES as a char
# array holding the text of the file of the same place in FILES, so that a
# program carries files of the source tree with it. An entry of FILES may
# name several files joined by "|": the name holds their texts one after
# another, in that order. Run as
# cmake -DOUTPUT=... -DNAMES="a;b" -DFILES="x;y|z" -P embed_text.cmake.
set(source "// Written by the build from ${FILES}: edit those.\n")
foreach(name files IN ZIP_LISTS NAMES FILES)
  string(REPLACE "|" ";" parts "${files}")
  set(text "")
  foreach(file IN LISTS parts)
    file(READ "${file}" part)
    string(APPEND text "${part}")
  endforeach()
  if(text MATCHES "\\)embedded\"")
    message(FATAL_ERROR "${files} holds the text that ends the literal it goes in")
  endif()
  string(APPEND source "extern const char ${name}[];\n"
                       "const char ${name}[] = R\"embedded(${text})embedded\";\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
