// A program that imports one function of each DLL the planting test plants, the way a program
// links them when nothing takes care: Windows looks for each in the program's folder first.
#include <windows.h>

#include <commctrl.h>
#include <dwmapi.h>
#include <newdev.h>
#include <propvarutil.h>
#include <softpub.h>
#include <uxtheme.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <zlib.h>

BOOL WINAPI UiaClientsAreListening(void);

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line, int show) {
  (void)instance, (void)previous, (void)show;
  // Never taken: the calls are there for the imports they make.
  if (line && line[0] == L'#') {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    CertNameToStrW(X509_ASN_ENCODING, NULL, CERT_X500_NAME_STR, NULL, 0);
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WinVerifyTrust(NULL, &action, NULL);
    DwmSetWindowAttribute(NULL, 0, NULL, 0);
    SetWindowTheme(NULL, NULL, NULL);
    UpdateDriverForPlugAndPlayDevicesW(NULL, NULL, NULL, 0, NULL);
    PropVariantChangeType(NULL, NULL, 0, VT_EMPTY);
    UiaClientsAreListening();
    return zlibVersion()[0];
  }
  return 0;
}
