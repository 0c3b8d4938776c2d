find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xcomposite)

set(DK4_HOST_PRIVATE_LIBS
  PkgConfig::SDL2 OpenGL::GL PkgConfig::OPENAL PkgConfig::PNG PkgConfig::JPEG PkgConfig::ZLIB
  PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::FFMPEG PkgConfig::X11)
set(DK4_HOST_PUBLIC_LIBS m)
# Header-only libraries shipped by Debian (tinygltf, stb, nlohmann-json).
set(DK4_HOST_SYSTEM_INCLUDES /usr/include/stb)
