# Finds SDL2 as the target SDL2::SDL2 (and SDL2::SDL2main where the package
# has one), on every SDL2 from 2.0.8 on and on sdl2-compat, without flags:
# CMAKE_PREFIX_PATH picks an SDL other than the system's. Sets SDL2_VERSION.
find_package(SDL2 CONFIG QUIET)
if(TARGET SDL2::SDL2)
  # Packages before 2.0.9 name <prefix>/include, while the sources include
  # <SDL.h>, which is in <prefix>/include/SDL2.
  get_target_property(sdl2_dirs SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES)
  set(sdl2_header_dir "")
  foreach(dir IN LISTS sdl2_dirs)
    if(EXISTS "${dir}/SDL.h")
      set(sdl2_header_dir "")
      break()
    elseif(EXISTS "${dir}/SDL2/SDL.h")
      set(sdl2_header_dir "${dir}/SDL2")
    endif()
  endforeach()
  if(sdl2_header_dir)
    set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${sdl2_header_dir}")
  endif()
  message(STATUS "Found SDL2 ${SDL2_VERSION} in ${SDL2_DIR}")
else()
  # A package without targets (as some distributions' 2.0.8 has) or none:
  # pkg-config, which looks in CMAKE_PREFIX_PATH first.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
endif()

# A Windows program's imports are in the order of the paths of the import
# libraries the linker was given, so where SDL is installed would change the
# program's bytes. packaging/release-windows links SDL's import library through
# a link in the build folder, by its name there.
set(ORVANE_SDL_IMPLIB "" CACHE STRING
    "SDL's import library by a path relative to the build folder (the Windows release)")
if(ORVANE_SDL_IMPLIB)
  set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_IMPLIB_RELEASE "${ORVANE_SDL_IMPLIB}")
endif()
