# Windows side: the resources, the class layer, the window classes and the program.
add_subdirectory(res)

set(tallowfen_framework_sources
  framework/CButton.cpp
  framework/CCmdTarget.cpp
  framework/CDialog.cpp
  framework/CWinApp.cpp
  framework/CWinThread.cpp
  framework/CWnd.cpp
  framework/SystemErrorText.cpp
)
set(tallowfen_windows_sources
  app/TabManager.cpp
  app/TallowfenDlg.cpp
  monitors/DlgFile.cpp
  monitors/DlgSession.cpp
  monitors/DlgShare.cpp
  monitors/FirstColumnSkip.cpp
  monitors/ListContent.cpp
  monitors/ListFeed.cpp
  monitors/RowActions.cpp
  monitors/MonitorPage.cpp
  monitors/PathCells.cpp
  monitors/NetEnumeration.cpp
  settings/DlgSetting.cpp
  settings/RegistryHelpers.cpp
  settings/StartupTask.cpp
  tray/Systray.cpp
  ui/CAboutDlg.cpp
  ui/COrbekButton.cpp
)

# tallowfen_program_libraries(<suffix> <core library> [<public compile options>...]): the class
# layer (tallowfen_framework<suffix>) and the window classes with the Windows side of each
# subsystem (tallowfen_windows<suffix>).
function(tallowfen_program_libraries suffix core)
  add_library(tallowfen_framework${suffix} STATIC ${tallowfen_framework_sources})
  target_include_directories(tallowfen_framework${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(tallowfen_framework${suffix} PUBLIC ${ARGN})
  target_link_libraries(tallowfen_framework${suffix} PUBLIC comctl32 gdi32 user32)
  tallowfen_warnings(tallowfen_framework${suffix})

  add_library(tallowfen_windows${suffix} STATIC ${tallowfen_windows_sources})
  target_include_directories(tallowfen_windows${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(tallowfen_windows${suffix} PUBLIC ${ARGN})
  target_link_libraries(tallowfen_windows${suffix} PUBLIC tallowfen_framework${suffix} ${core}
                        netapi32 advapi32 winmm shell32 ole32 oleaut32)
  tallowfen_warnings(tallowfen_windows${suffix})
endfunction()

# What ships, and what its benchmarks measure: the release build, asserts off.
tallowfen_program_libraries("" tallowfen_core)

# The same code with its asserts on, for the win tier: a wrapper called on a window that is gone
# aborts the test that did it. The option is public, so every file that includes the wrappers'
# inline code (the tests too) sees the asserts the same way.
add_library(tallowfen_core_checked STATIC ${tallowfen_core_sources})
target_include_directories(tallowfen_core_checked PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(tallowfen_core_checked PUBLIC -UNDEBUG)
tallowfen_warnings(tallowfen_core_checked)
tallowfen_program_libraries(_checked tallowfen_core_checked -UNDEBUG)

add_executable(Tallowfen WIN32
  app/TallowfenApp.cpp
  framework/WinMain.cpp
  $<TARGET_OBJECTS:tallowfen_resources>
)
target_link_libraries(Tallowfen PRIVATE tallowfen_windows)
tallowfen_warnings(Tallowfen)

add_test(NAME program.imports_only_system_dlls
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/program/check_imports.sh $<TARGET_FILE:Tallowfen>
          ${CMAKE_OBJDUMP})
