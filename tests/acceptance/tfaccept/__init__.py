"""Black-box acceptance tests of Tallowfen.exe, driven from Linux through Wine and tfprobe."""
