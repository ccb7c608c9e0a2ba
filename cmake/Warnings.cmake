# Every target of ours gets the same warning set; warnings are errors unless TARVEX_WERROR is off.
if(MSVC)
  add_compile_options(/W4 /permissive-)
  if(TARVEX_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  if(TARVEX_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

# GCC 12 reports a false -Wrestrict inside std::string's operator+ at -O3 (GCC bug 105651); it stays a
# warning there instead of an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND TARVEX_WERROR)
  add_compile_options($<$<CONFIG:Release>:-Wno-error=restrict>)
endif()
