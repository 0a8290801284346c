# tolvek_embed_png(<out-var> <png>...)
# Each PNG becomes generated/<name>_png.h with `static const unsigned char <name>_png[]`,
# the form that wxBITMAP_PNG_FROM_DATA expects.
function(tolvek_embed_png out_var)
  set(outputs)
  foreach(png IN LISTS ARGN)
    get_filename_component(name ${png} NAME_WE)
    set(header ${CMAKE_BINARY_DIR}/generated/${name}_png.h)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${png} -DOUTPUT=${header} -DNAME=${name}
              -P ${CMAKE_SOURCE_DIR}/cmake/BinToHeader.cmake
      DEPENDS ${png} ${CMAKE_SOURCE_DIR}/cmake/BinToHeader.cmake
      COMMENT "Embedding ${name}.png")
    list(APPEND outputs ${header})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
