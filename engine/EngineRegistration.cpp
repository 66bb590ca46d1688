#include "engine/EngineRegistration.h"

#include "engine/control/WebBrowser.h"
#include "engine/process/WebProcessSandbox.h"
#include "platform/com/ClassRegistry.h"

// A program registers the class before it makes any window: the sandbox's check then runs
// while the windows are made, not in front of the first page.
void RegisterWebBrowserClass() {
    CoRegisterClass(CLSID_WebBrowser, &CWebBrowser::CreateInstance);
    StartWebProcessSandboxProbe();
}
