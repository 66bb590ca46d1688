// Veltrisk starts here: the program's resources and the WebBrowser class are what Windows
// would provide before the framework's entry point runs.
#include "app/CorvaneApp.h"
#include "engine/EngineRegistration.h"
#include "platform/com/ProcessHeap.h"
#include "platform/win/hosting/ShellUIHelper.h"
#include "res/ProgramResources.h"

CCorvaneApp theApp;

int main(int argc, char** argv) {
    ConfigureProcessHeap();
    SetProgramResources(ProgramResources());
    RegisterWebBrowserClass();
    RegisterShellClasses();
    return AfxWinMain(argc, argv);
}
