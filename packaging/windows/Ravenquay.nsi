; The Windows setup program: installs the portable program folder (the zip's
; contents) for the current user, or with /ALLUSERS for every user of the
; machine, with a Start-menu shortcut, an entry under installed programs and
; "Open with" entries for Cabrillo and ADIF logs.
;
; Built by scripts/windows/package-installer.sh, which defines:
;   VERSION   the program's version, four numbers (a.b.c.d)
;   SOURCE    the program folder to install
;   OUTFILE   the setup program to write
;   UNFILES   an include of the uninstaller's Delete and RMDir lines for SOURCE
;   ICON      the program's icon
;
; Command line (besides NSIS's own /S for silent and /D=folder, which comes last):
;   /ALLUSERS      install for all users under Program Files (administrators only)
;   /CURRENTUSER   install for the current user (the default)
; Exit status: 0 installed; 2 failed or aborted; 740 /ALLUSERS without
; administrator rights; 1638 a newer version is installed already.
; The uninstaller exits with 0 when everything was removed, 2 otherwise.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"

!define PRODUCT "Ravenquay"
!define PUBLISHER "The Ravenquay team"
!define EXE "Ravenquay.exe"
!define UNINSTALLER "Uninstall.exe"
; Beside the executable it tells the program that it was installed: its
; settings and the user's tables are then kept in %APPDATA%\Ravenquay.
!define MARKER "Ravenquay.installed"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\${EXE}"
!define APPLICATION_KEY "Software\Classes\Applications\${EXE}"
!define CABRILLO_PROGID "Ravenquay.Cabrillo"
!define ADIF_PROGID "Ravenquay.ADIF"
!define ERROR_ELEVATION_REQUIRED 740
!define ERROR_PRODUCT_VERSION 1638

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var AllUsers
Var Previous ; the installed version in the chosen scope, empty when none
Var PreviousDir ; its folder
Var Upgrade ; the uninstaller leaves its own file for the setup that runs it

; Stops with exit status "status" after showing the message (not when silent).
!macro QuitWith status message
  MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  SetErrorLevel ${status}
  Quit
!macroend

; Aborts (status 2) before anything is changed when a program in FOLDER runs:
; Windows neither replaces nor removes a running program's file, and a half
; removed install would be left. A running program's file cannot be opened
; for writing (Windows) or deleting (Wine).
!macro StopWhenRunning folder
  !insertmacro StopWhenHeld "${folder}\${EXE}"
  !insertmacro StopWhenHeld "${folder}\ravenquay-convert.exe"
!macroend
!macro StopWhenHeld file
  ${If} ${FileExists} "${file}"
    ; GENERIC_WRITE | DELETE, every sharing, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w "${file}", i 0x40010000, i 7, p 0, i 3, i 0x80, p 0) p.R9'
    ${If} $R9 = -1
      SetErrorLevel 2
      Abort "${PRODUCT} is running (${file}): close it and try again."
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R9)'
  ${EndIf}
!macroend

; Sets the scope (registry root, Start menu, Program Files) to all users or
; the current user; all users need an administrator.
!macro UseScope un
Function ${un}UseScope
  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      !insertmacro QuitWith ${ERROR_ELEVATION_REQUIRED} \
        "Installing or removing ${PRODUCT} for all users needs an administrator: run it as administrator."
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd
!macroend
!insertmacro UseScope ""
!insertmacro UseScope "un."

Function .onInit
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $0
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  Call UseScope

  ReadRegStr $Previous SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $Previous != ""
    ${VersionCompare} $Previous "${VERSION}" $0
    ${If} $0 == 1
      !insertmacro QuitWith ${ERROR_PRODUCT_VERSION} \
        "${PRODUCT} $Previous is installed already, which is newer than ${VERSION}."
    ${EndIf}
  ${EndIf}

  ; /D= wins; else the folder of the install being replaced; else the
  ; user's programs folder or Program Files.
  ReadRegStr $PreviousDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR $PreviousDir
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro ProgId progid description
  WriteRegStr SHCTX "Software\Classes\${progid}" "" "${description}"
  WriteRegStr SHCTX "Software\Classes\${progid}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "Software\Classes\${progid}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
!macroend

!macro OpenWith extension progid
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" "${extension}" ""
  WriteRegStr SHCTX "Software\Classes\${extension}\OpenWithProgids" "${progid}" ""
!macroend

; Only what the setup added goes: a key another program uses keeps its values.
!macro ForgetOpenWith extension progid
  DeleteRegValue SHCTX "Software\Classes\${extension}\OpenWithProgids" "${progid}"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\${extension}\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\${extension}"
!macroend

Section "Install"
  !insertmacro StopWhenRunning $INSTDIR
  ; The installed version's own uninstaller removes exactly what it installed
  ; (a newer version may drop files), wherever it is: one install per scope.
  ; It leaves its own file, replaced below or removed here.
  ${If} $PreviousDir != ""
  ${AndIf} ${FileExists} "$PreviousDir\${UNINSTALLER}"
    ClearErrors
    ExecWait '"$PreviousDir\${UNINSTALLER}" /S /UPGRADE _?=$PreviousDir' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
      Abort "The installed ${PRODUCT} $Previous could not be removed (status $0)."
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
      Delete "$PreviousDir\${UNINSTALLER}"
      RMDir "$PreviousDir"
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  ClearErrors
  File /r "${SOURCE}/*"
  ${If} ${Errors}
    Abort "The files could not be written to $INSTDIR."
  ${EndIf}
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "This folder was made by the ${PRODUCT} setup program: ${PRODUCT} keeps its$\r$\n"
  FileWrite $0 "settings and your own MODE.txt, CONTESTS.txt, SCORING.txt and cty.dat in %APPDATA%\${PRODUCT}.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${IfNot} ${FileExists} "$INSTDIR\${MARKER}"
  ${OrIfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    Abort "The files could not be written to $INSTDIR."
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  WriteRegStr SHCTX "${APP_PATHS_KEY}" "" "$INSTDIR\${EXE}"

  ; "Open with": the program lists the types it opens, and each type lists the
  ; program among those offered; the default program of a type is left alone.
  WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  !insertmacro ProgId ${CABRILLO_PROGID} "Cabrillo contest log"
  !insertmacro ProgId ${ADIF_PROGID} "ADIF log"
  !insertmacro OpenWith ".cbr" ${CABRILLO_PROGID}
  !insertmacro OpenWith ".adi" ${ADIF_PROGID}
  !insertmacro OpenWith ".adif" ${ADIF_PROGID}
  !insertmacro OpenWith ".adx" ${ADIF_PROGID}

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; Run in place (_?=) the uninstaller returns when it is done, with its status.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" _?=$INSTDIR'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; Explorer rereads the types' program lists.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/UPGRADE" $0
  ${If} ${Errors}
    StrCpy $Upgrade 0
  ${Else}
    StrCpy $Upgrade 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CLEANUP" $0
  ${IfNot} ${Errors}
    Call un.Cleanup
  ${EndIf}
  ; The scope is the one whose entry names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call un.UseScope
FunctionEnd

; Removes the uninstaller's file in the folder and the folder, waiting up to
; 30 s for the process that runs the file to end.
Function un.RemoveUninstaller
  ${For} $1 1 300
    Delete "$INSTDIR\${UNINSTALLER}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  RMDir "$INSTDIR"
FunctionEnd

; A copy of the uninstaller in %TEMP%, started by the one that ran in place.
Function un.Cleanup
  Call un.RemoveUninstaller
  SetErrorLevel 0
  Quit
FunctionEnd

Section "Uninstall"
  !insertmacro StopWhenRunning $INSTDIR
  !include "${UNFILES}"
  Delete "$INSTDIR\${MARKER}"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${APP_PATHS_KEY}"
  !insertmacro ForgetOpenWith ".cbr" ${CABRILLO_PROGID}
  !insertmacro ForgetOpenWith ".adi" ${ADIF_PROGID}
  !insertmacro ForgetOpenWith ".adif" ${ADIF_PROGID}
  !insertmacro ForgetOpenWith ".adx" ${ADIF_PROGID}
  DeleteRegKey SHCTX "Software\Classes\${CABRILLO_PROGID}"
  DeleteRegKey SHCTX "Software\Classes\${ADIF_PROGID}"
  DeleteRegKey SHCTX "${APPLICATION_KEY}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; The settings in %APPDATA%\Ravenquay stay. A file still there (the
  ; program running, or the user's own) fails the uninstall.
  ${If} ${FileExists} "$INSTDIR\${EXE}"
  ${OrIf} ${FileExists} "$INSTDIR\ravenquay-convert.exe"
    SetErrorLevel 2
    Abort "${PRODUCT} could not be removed from $INSTDIR: is it running?"
  ${EndIf}
  ${If} $Upgrade == 0
    ; This file is removed by a copy of it once this one has ended (a running
    ; program cannot remove its own file); the copy lives in %TEMP%.
    ${If} $EXEDIR == $INSTDIR
      Exec '"$INSTDIR\${UNINSTALLER}" /S /CLEANUP'
    ${Else}
      Call un.RemoveUninstaller
    ${EndIf}
  ${EndIf}
SectionEnd
