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

# At -O3 GCC 12 reports false positives inside the standard library: -Wrestrict in std::string's operator+
# (GCC bug 105651) and -Wmaybe-uninitialized when a std::variant is moved (GCC bug 107919). There they stay
# warnings instead of errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND TARVEX_WERROR)
  add_compile_options($<$<CONFIG:Release>:-Wno-error=restrict> $<$<CONFIG:Release>:-Wno-error=maybe-uninitialized>)
endif()
