; The Windows setup program, Glimmerwing-VERSION-setup.exe, and its uninstaller (NSIS).
; It installs glimmerwing.scr into the 64-bit system folder, where the Screen Saver
; Settings list it for every user, README-Windows.txt and the uninstaller into
; Program Files\Glimmerwing, and the entry of the installed apps; optionally makes the
; saver the installing user's screen saver, remembering the one before. The uninstaller
; takes back exactly that. The user's settings stay unless asked to go.
;
; cmake/windows_setup.cmake runs makensis with: VERSION, VERSION_QUAD (four numbers),
; PUBLISHER, SETTINGS_KEY and VENDOR_KEY (under HKCU), SCR, README, ICON and OUTFILE.

Unicode true
; A 64-bit program: $SYSDIR is the 64-bit system folder and the registry its 64-bit
; view, with no WOW64 redirection to turn off.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define SCR_NAME "glimmerwing.scr"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmerwing"
!define DESKTOP_KEY "Control Panel\Desktop"
; Per user: the screen saver chosen before this setup chose Glimmerwing.
!define SETUP_KEY "${SETTINGS_KEY} Setup"

Name "Glimmerwing"
Caption "Glimmerwing ${VERSION} Setup"
UninstallCaption "Glimmerwing ${VERSION} Uninstall"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Glimmerwing"
BrandingText "Glimmerwing ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var UseAsScreenSaver      ; BST_CHECKED or BST_UNCHECKED; checked by default and in /S
Var UseAsScreenSaverBox
Var RemoveSettings        ; the uninstaller's; unchecked by default and in /S
Var RemoveSettingsBox

Page custom PlanPage PlanPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.PlanPage un.PlanPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

; The same texts as the .scr's version resource, which has no copyright line either.
!pragma warning disable 9100
VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "Glimmerwing"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "Glimmerwing screen saver setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"

; Leaves 1 on the stack when the path on the stack names the installed saver (its long
; or short name, environment variables expanded), else 0.
!macro NAMES_INSTALLED_SAVER prefix
Function ${prefix}NamesInstalledSaver
  Exch $0
  Push $1
  Push $2
  ExpandEnvStrings $0 $0
  System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
  ${EndIf}
  ${If} $0 == "$SYSDIR\${SCR_NAME}"  ; case-insensitive
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro NAMES_INSTALLED_SAVER ""
!insertmacro NAMES_INSTALLED_SAVER "un."

; Setting up needs an administrator: without elevation (UAC off, a standard user) it
; says so and ends with ERROR_ELEVATION_REQUIRED.
!macro REQUIRE_ADMINISTRATOR
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Glimmerwing needs an administrator to change the system \
      folder." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro REQUIRE_ADMINISTRATOR
  StrCpy $UseAsScreenSaver ${BST_CHECKED}
FunctionEnd

Function PlanPage
  !insertmacro MUI_HEADER_TEXT "Install Glimmerwing ${VERSION}" \
    "A screen saver of glowing butterflies, for every user of this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 96u "The setup will put:$\r$\n$\r$\n\
    ${U+2022} the screen saver, ${SCR_NAME}, into $SYSDIR, where the Screen Saver \
    Settings find it;$\r$\n\
    ${U+2022} README-Windows.txt and the uninstaller into $INSTDIR;$\r$\n\
    ${U+2022} Glimmerwing into the list of installed apps, from where it can be removed \
    whole.$\r$\n$\r$\n\
    Your Glimmerwing settings, if you have any, are kept."
  Pop $0
  ${NSD_CreateCheckbox} 0 104u 100% 12u "&Use Glimmerwing as my screen saver"
  Pop $UseAsScreenSaverBox
  ${NSD_SetState} $UseAsScreenSaverBox $UseAsScreenSaver
  nsDialogs::Show
FunctionEnd

Function PlanPageLeave
  ${NSD_GetState} $UseAsScreenSaverBox $UseAsScreenSaver
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; Makes Glimmerwing the user's screen saver and remembers the one before, unless that
; was Glimmerwing already (an upgrade keeps the remembered one).
Function UseAsScreenSaver
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
  ${If} ${Errors}
    DeleteRegKey HKCU "${SETUP_KEY}"  ; none before
    DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"
  ${Else}
    Push $0
    Call NamesInstalledSaver
    Pop $1
    ${If} $1 == 0
      WriteRegStr HKCU "${SETUP_KEY}" PreviousScreenSaver $0
    ${EndIf}
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE "$SYSDIR\${SCR_NAME}"
FunctionEnd

Section
  SetOutPath $SYSDIR
  File "/oname=${SCR_NAME}" "${SCR}"
  SetOutPath $INSTDIR
  File "/oname=README-Windows.txt" "${README}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; One entry however often it is installed: an upgrade writes over the same key.
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "Glimmerwing"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$SYSDIR\${SCR_NAME},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=${SCR_NAME} /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $0  ; in KiB

  ${If} $UseAsScreenSaver == ${BST_CHECKED}
    Call UseAsScreenSaver
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro REQUIRE_ADMINISTRATOR
  StrCpy $RemoveSettings ${BST_UNCHECKED}
FunctionEnd

Function un.PlanPage
  !insertmacro MUI_HEADER_TEXT "Uninstall Glimmerwing ${VERSION}" \
    "Remove the screen saver from this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 72u "The uninstaller will remove ${SCR_NAME} from \
    $SYSDIR, README-Windows.txt and the uninstaller from $INSTDIR, and Glimmerwing's \
    entry in the list of installed apps. If Glimmerwing is your screen saver, the one \
    you had before comes back."
  Pop $0
  ${NSD_CreateCheckbox} 0 80u 100% 12u "Also &remove my settings (butterflies, colours, glow)"
  Pop $RemoveSettingsBox
  ${NSD_SetState} $RemoveSettingsBox $RemoveSettings
  nsDialogs::Show
FunctionEnd

Function un.PlanPageLeave
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

Section Uninstall
  ; The user's screen saver: back to the one before if it is still Glimmerwing (none
  ; when there was none). Checked before the file goes, while its long name resolves.
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
  ${IfNot} ${Errors}
    Push $0
    Call un.NamesInstalledSaver
    Pop $1
    ${If} $1 == 1
      ClearErrors
      ReadRegStr $2 HKCU "${SETUP_KEY}" PreviousScreenSaver
      ${If} ${Errors}
        DeleteRegValue HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
      ${Else}
        WriteRegStr HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE $2
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${SETUP_KEY}"
  ${If} $RemoveSettings == ${BST_CHECKED}
    DeleteRegKey HKCU "${SETTINGS_KEY}"
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"

  Delete /REBOOTOK "$SYSDIR\${SCR_NAME}"  ; in use (a preview showing it): at the restart
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"  ; only when empty: files of the user's own stay
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${If} ${RebootFlag}
    MessageBox MB_ICONINFORMATION "${SCR_NAME} is in use: Windows removes it when it \
      restarts." /SD IDOK
  ${EndIf}
SectionEnd
