# lf_warnings(<target>): the project's warning set, errors when LF_WERROR is on.
function(lf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
