# Warnings on everywhere; -ffp-contract=off keeps the anaglyph weights in plain
# double-precision multiply-then-add, with no fused multiply-add.
function(tarven_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wundef
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
    -ffp-contract=off)
  if(TARVEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
# All code, including third-party code built here, gets no contraction.
add_compile_options(-ffp-contract=off)
option(TARVEN_WERROR "Treat warnings as errors" ON)
