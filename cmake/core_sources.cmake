# Plain C++ sources of tallowfen_core (no Windows headers).
set(tallowfen_core_sources
  logs/TimeText.cpp
  logs/NarrowText.cpp
  logs/LogLines.cpp
  logs/LogFile.cpp
  logs/LogStreams.cpp
  monitors/CycleRules.cpp
  monitors/SessionTracker.cpp
  monitors/FileTracker.cpp
  monitors/RowTexts.cpp
  monitors/RowOrder.cpp
  monitors/ShownText.cpp
  monitors/ActionTexts.cpp
  settings/SettingsRules.cpp
  settings/StartupTaskDefinition.cpp
  ui/ButtonLayout.cpp
)
