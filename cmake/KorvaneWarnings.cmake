# Warning and sanitizer flags shared by every target of the project.
add_library(korvane_flags INTERFACE)
target_compile_options(korvane_flags INTERFACE -Wall -Wextra $<$<BOOL:${KORVANE_WERROR}>:-Werror>)
if(WIN32)
  # Unicode Win32 API, no min/max macros, Windows 7 as the oldest target.
  target_compile_definitions(korvane_flags INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
endif()
if(KORVANE_SANITIZE AND NOT WIN32)
  target_compile_options(korvane_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(korvane_flags INTERFACE -fsanitize=address,undefined)
endif()
