; The Windows installer: tarvex.exe and its readme for the current user, a Start-menu entry and an
; uninstaller. Per user, because the program keeps its settings file beside itself and must be able to
; write it. Built by scripts/package-windows.sh, which defines VERSION, STAGE and OUTFILE.
Unicode true
; A 64-bit installer, like the program: it runs wherever tarvex.exe does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvex"

Name "Tarvex ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tarvex"
Icon "${STAGE}/tarvex.ico"
UninstallIcon "${STAGE}/tarvex.ico"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tarvex"
  SetOutPath "$INSTDIR"
  File "${STAGE}/tarvex.exe"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tarvex.lnk" "$INSTDIR\tarvex.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarvex"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvex.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there. The settings file (RuzUzivezi.ini) stays, and with it the folder.
Section "Uninstall"
  Delete "$INSTDIR\tarvex.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Tarvex.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
