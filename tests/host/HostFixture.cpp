/*
 * Sets up the host-test suite on top of the main-window suite by also registering the shell's
 * classes. TestSite builds a control site through the same factory a dialog uses and holds the one
 * reference that factory hands over until the site is destroyed.
 */
#include "host/HostFixture.h"

#include "platform/win/hosting/ShellUIHelper.h"
#include "res/ResourceIds.h"

void HostTest::SetUpTestSuite() {
    MainWindowTest::SetUpTestSuite();
    RegisterShellClasses();
}

// m_site stays null when the factory fails.
TestSite::TestSite() : m_dialog(IDD_MAIN_DIALOG, 0) {
    COleControlSite* site = nullptr;
    if (CreateCorvaneControlSite(&m_dialog, &m_container, &site))
        m_site = static_cast<CCorvaneControlSite*>(site);
}

TestSite::~TestSite() {
    // Gives back the reference the factory handed over.
    if (m_site) m_site->ExternalRelease();
}

ULONG TestSite::RefCount() const {
    // AddRef then Release leaves the count as it was and returns it: a count of 1 becomes 2, then
    // Release returns 1.
    m_site->ExternalAddRef();
    return m_site->ExternalRelease();
}
