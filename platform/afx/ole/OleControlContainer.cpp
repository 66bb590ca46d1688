/*
 * Holds one reference on each site it keeps. CreateControl records a site only once its control
 * exists, and the destructor closes each control before dropping that reference.
 */
#include "platform/afx/ole/OleControlContainer.h"

#include "platform/afx/ole/OleControlSite.h"
#include "platform/afx/windows/Wnd.h"

COleControlContainer::~COleControlContainer() {
    for (COleControlSite* site : m_sites) {
        site->CloseControl();
        site->ExternalRelease();
    }
}

COleControlSite* COleControlContainer::CreateControl(CWnd* wndCtrl, REFCLSID clsid, DWORD style,
                                                     const RECT& rect, UINT id) {
    COleControlSite* site = nullptr;
    if (!m_pWnd->CreateControlSite(this, &site, id, clsid) || !site)
        site = new COleControlSite(this);
    if (FAILED(site->CreateControl(wndCtrl, clsid, style, rect, id))) {
        // The container's reference is dropped and the site is never recorded.
        site->ExternalRelease();
        return nullptr;
    }
    m_sites.push_back(site);
    return site;
}
