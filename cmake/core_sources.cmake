# Plain C++ sources of tallowfen_core (no Windows headers).
target_sources(tallowfen_core PRIVATE
)
