# Windows side: the resources, the class layer, the window classes and the program.
if(EXISTS ${CMAKE_SOURCE_DIR}/res/CMakeLists.txt)
  add_subdirectory(res)
endif()
