// Numeric ids of every resource, control and command, and the main window's caption; read by
// Tallowfen.rc and by the C++ code, and exported for the Python checks and the scripts at build
// time (export_resource_ids.py). Plain #defines because the resource compiler's preprocessor
// understands nothing else.
#ifndef TALLOWFEN_RES_RESOURCE_H
#define TALLOWFEN_RES_RESOURCE_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The main window's caption; the tests find the window by it.
#define TALLOWFEN_CAPTION "Tallowfen v1.1 - www.tallowfen.example"

// Icon groups
#define IDR_MAINFRAME 128
#define IDI_ALERT 136
#define IDI_NORMAL 137
#define IDI_BLANK 140
#define IDI_FILES_TAB 148
#define IDI_SESSIONS_TAB 149
#define IDI_SHARES_TAB 150
#define IDI_SETTING_BUTTON 151
#define IDI_EXIT_BUTTON 152

// Bitmaps
#define IDB_BANNER 146
#define IDB_ABOUT 156

// Alert sound, resource type "WAVE"
#define IDR_ALERT_SOUND 154

// Strings
#define IDS_ABOUTBOX 101

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_TALLOWFEN_DIALOG 102
#define IDD_SESSION 129
#define IDD_FILE 130
#define IDD_SHARE 139
#define IDD_SETTING 141

// Controls of the main window and the pages
#define IDC_TAB 1000
#define IDC_FILE_LIST 1001
#define IDC_SESSION_LIST 1002
#define IDC_SHARE_LIST 1003
#define IDC_SETTING 1006
#define IDC_BANNER 1007
#define IDC_ABOUT 1008

// Controls of the settings dialog (their own id space, so some values repeat the main window's)
#define IDC_RUNSTARTUP 1004
#define IDC_SESSIONLOG 1005
#define IDC_SHAREDFILELOG 1006
#define IDC_CLEARLOG 1007
#define IDC_PLAYSOUND 1008
#define IDC_MINTRAYONSTART 1009
#define IDC_VIEW_SESSIONLOG 3
#define IDC_VIEW_SHAREDFILELOG 4

// Commands: the system-menu About entry and the tray menu
#define IDM_ABOUTBOX 16
#define ID_TRAY_SHOW 101
#define ID_TRAY_ABOUT 102
#define ID_TRAY_EXIT 103

#endif
