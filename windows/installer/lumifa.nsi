; The Windows installer, built on Linux with NSIS: per user (no administrator rights), into the
; user's Programs folder, with a Start-menu shortcut and an entry in the system's list of
; installed programs. Installing over an older version replaces its files; uninstalling removes
; what was installed and keeps the user's data (configuration, lessons, logs, web data).
; makensis -DVERSION=<x.y.z> -DBUILD=<folder with lumifa.exe and WebView2Loader.dll> -DOUTFILE=<setup.exe> lumifa.nsi
Unicode true
; The 64-bit stub: the 32-bit one does nothing under 64-bit-only wine and still exits 0.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Lumifa"
!define IDENTIFIER "app.lumifa.Lumifa"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The WebView2 runtime's client id, under which the runtime records its version.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
; Microsoft's offline (standalone) runtime installer, used when it lies beside this setup.
!define WEBVIEW2_OFFLINE "MicrosoftEdgeWebView2RuntimeInstallerX64.exe"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumifa.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Offers the WebView2 runtime when neither a per-machine nor a per-user copy is recorded: the
; offline installer beside this setup when there is one, else Microsoft's download page. A
; silent install only notes it (lumifa.exe itself explains a missing runtime when started).
Function CheckWebView2
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    DetailPrint "WebView2 运行时 $0 已安装"
    Return
  ${EndIf}
  DetailPrint "没有找到 Microsoft Edge WebView2 运行时"
  ${If} ${FileExists} "$EXEDIR\${WEBVIEW2_OFFLINE}"
    MessageBox MB_YESNO|MB_ICONQUESTION "Lumifa 需要 Microsoft Edge WebView2 运行时，这台电脑上还没有安装。$\n$\n现在用安装程序旁的离线安装包安装吗？" /SD IDNO IDNO done
    ExecWait '"$EXEDIR\${WEBVIEW2_OFFLINE}" /silent /install'
  ${Else}
    MessageBox MB_YESNO|MB_ICONQUESTION "Lumifa 需要 Microsoft Edge WebView2 运行时，这台电脑上还没有安装。$\n$\n现在打开微软的下载页面吗？（没有网络时，可把离线安装包 ${WEBVIEW2_OFFLINE} 放在本安装程序旁再运行安装。）" /SD IDNO IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
  ${EndIf}
  done:
FunctionEnd

Section "Lumifa"
  SetOutPath "$INSTDIR"
  File "${BUILD}\lumifa.exe"
  File "${BUILD}\WebView2Loader.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\lumifa.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumifa.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  Call CheckWebView2
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\lumifa.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
