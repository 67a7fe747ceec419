# Windows side: the resources, the class layer, the window classes and the program.
add_subdirectory(res)

add_library(tallowfen_framework STATIC
  framework/CButton.cpp
  framework/CCmdTarget.cpp
  framework/CDialog.cpp
  framework/CWinApp.cpp
  framework/CWinThread.cpp
  framework/CWnd.cpp
)
target_include_directories(tallowfen_framework PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tallowfen_framework PUBLIC comctl32 gdi32 user32)
tallowfen_warnings(tallowfen_framework)

# The window classes and the Windows side of each subsystem; the tests link them too.
add_library(tallowfen_windows STATIC
  app/TabManager.cpp
  app/TallowfenDlg.cpp
  monitors/DlgFile.cpp
  monitors/DlgSession.cpp
  monitors/DlgShare.cpp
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
target_include_directories(tallowfen_windows PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tallowfen_windows PUBLIC tallowfen_framework tallowfen_core netapi32 advapi32 winmm shell32
                      ole32 oleaut32)
tallowfen_warnings(tallowfen_windows)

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
