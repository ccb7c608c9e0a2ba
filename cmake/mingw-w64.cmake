# Cross-builds the Windows parts with mingw-w64 on Linux; the tests then run under Wine.
# Pass -DTARVEX_WINDOWS_SYSROOT=<dir;...> for headers and packages built for the target (GoogleTest, Qt).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

# Lets CTest and GoogleTest's discovery run the programs. The caller sets up WINEPREFIX.
find_program(TARVEX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVEX_WINE})
