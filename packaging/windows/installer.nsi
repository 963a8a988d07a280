; The installer of Travalto for one user: the first install and every update use it. The update
; flow starts it with /S while the program is exiting.
;
;   makensis -DVERSION=0.1.22 -DPAYLOAD=<folder of the program> -DOUTFILE=<installer.exe>
;            [-DLOCK_WAIT_SECONDS=30] installer.nsi
;
; The payload is the program's folder as it runs, installed whole: the program, its libraries,
; qtwebengine_dictionaries\fr-FR.bdic, the spell checker's French dictionary, and
; translations\qtbase_fr.qm, Qt's French texts, which the build puts beside the program (an
; installer without either is refused here).
;
; Silent (/S): waits, for a bounded time, until the program's file is no longer in use, then
; replaces the files; after an update it starts the program again. If the file stays in use, it
; exits with status 2 and leaves the installed program as it was.
;
; Start at sign-in: the welcome page offers "Lancer Travalto au démarrage de Windows", which writes
; the per-user Run value "Travalto" with the quoted path of the installed program, or removes it.
; The box is checked unless the user turned the start off: no Run value while the uninstall key
; holds StartAtSignIn, which every install writes (1 on, 0 off) and the uninstaller removes with
; the key. Silent, the same rule decides: a fresh install, or an update of an install older than
; this choice, starts at sign-in; an update keeps the Run value or its absence. Windows' own
; "Startup apps" switch (StartupApproved) is left to Windows; the uninstaller removes the Run
; value and that switch's record of it.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is required"
!endif
!ifndef PAYLOAD
  !error "PAYLOAD is required"
!endif
!if ! /FileExists "${PAYLOAD}\qtwebengine_dictionaries\fr-FR.bdic"
  !error "the payload has no qtwebengine_dictionaries\fr-FR.bdic"
!endif
!if ! /FileExists "${PAYLOAD}\translations\qtbase_fr.qm"
  !error "the payload has no translations\qtbase_fr.qm"
!endif
!ifndef OUTFILE
  !define OUTFILE "Travalto_Update_v${VERSION}.exe"
!endif
!ifndef LOCK_WAIT_SECONDS
  !define LOCK_WAIT_SECONDS 30
!endif

!define /math LOCK_WAIT_TICKS ${LOCK_WAIT_SECONDS} * 10

!define PRODUCT "Travalto"
!define COMPANY "Travalto SAS"
!define LICENCE "Propriétaire"
!define PROGRAM "travalto-desktop.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fr.travalto.desktop"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define RUN_VALUE "${PRODUCT}"
!define LOCKED_EXIT_STATUS 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${COMPANY}"

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowStartAtSignInBox
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ReadStartAtSignInBox
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "© ${COMPANY}. Tous droits réservés. Licence : ${LICENCE}"

Var IsUpdate
Var StartAtSignIn
Var StartAtSignInBox

Function .onInit
  StrCpy $StartAtSignIn 1
  ClearErrors
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  IfErrors 0 chosen
  ClearErrors
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "StartAtSignIn"
  IfErrors chosen
  StrCpy $StartAtSignIn 0
  chosen:
FunctionEnd

; Below the welcome text, where the finish page has its link.
Function ShowStartAtSignInBox
  ${NSD_CreateCheckbox} 120u 178u 195u 10u "Lancer ${PRODUCT} au démarrage de Windows"
  Pop $StartAtSignInBox
  SetCtlColors $StartAtSignInBox "${MUI_TEXTCOLOR}" "${MUI_BGCOLOR}"
  StrCmp $StartAtSignIn 1 0 unchecked
    ${NSD_Check} $StartAtSignInBox
  unchecked:
FunctionEnd

Function ReadStartAtSignInBox
  ${NSD_GetState} $StartAtSignInBox $0
  StrCpy $StartAtSignIn 1
  StrCmp $0 ${BST_CHECKED} checked
    StrCpy $StartAtSignIn 0
  checked:
FunctionEnd

; Waits until the installed program's file can be opened for writing: a running program holds it.
; Silent: gives up after LOCK_WAIT_SECONDS and exits with LOCKED_EXIT_STATUS, before any file is
; touched. With pages: the user is asked to close the program and retry, or to cancel.
Function WaitForProgramFile
  IfFileExists "$INSTDIR\${PROGRAM}" 0 free
  StrCpy $1 0
  retry:
    ClearErrors
    FileOpen $0 "$INSTDIR\${PROGRAM}" a
    IfErrors 0 opened
    IntOp $1 $1 + 1
    IntCmp $1 ${LOCK_WAIT_TICKS} gave_up 0 gave_up
    Sleep 100
    Goto retry
  gave_up:
    IfSilent silent_failure
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} est encore ouvert. Fermez-le puis cliquez sur « Réessayer »." IDRETRY retry_again
    Abort
  retry_again:
    StrCpy $1 0
    Goto retry
  silent_failure:
    SetErrorLevel ${LOCKED_EXIT_STATUS}
    Quit
  opened:
    FileClose $0
  free:
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext current
  StrCpy $IsUpdate 0
  IfFileExists "$INSTDIR\${PROGRAM}" 0 +2
    StrCpy $IsUpdate 1
  Call WaitForProgramFile

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File /r "${PAYLOAD}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "StartAtSignIn" $StartAtSignIn
  StrCmp $StartAtSignIn 1 0 no_start_at_sign_in
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${PROGRAM}"'
    Goto start_at_sign_in_done
  no_start_at_sign_in:
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  start_at_sign_in_done:

  ; The update flow ended the program to replace it: start it again.
  IfSilent 0 done
  StrCmp $IsUpdate 1 0 done
  Exec '"$INSTDIR\${PROGRAM}"'
  done:
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "$INSTDIR"
SectionEnd
