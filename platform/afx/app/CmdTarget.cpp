/*
 * Finds handlers by walking the static map chain: each lookup starts at the most derived class's
 * table and follows pfnGetBaseMap until it is null. A derived row therefore shadows a base row
 * with the same key. The root tables are empty and end the chain.
 */
#include "platform/afx/app/CmdTarget.h"

#include "platform/afx/app/WinApp.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP map{nullptr, nullptr, 0};
    return &map;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap() {
    static const AFX_EVENTSINKMAP map{nullptr, nullptr, 0};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (std::size_t i = 0; i < map->nCount; ++i) {
            const AFX_MSGMAP_ENTRY& e = map->lpEntries[i];
            // The first match wins, so a duplicate row further along the chain never runs.
            if (e.nMessage == message && e.nID == id) return &e;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT id) {
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, id);
    if (!entry) return false;
    // The thunk gets the command id as wParam and 0 as lParam; a handler with no parameters
    // ignores both.
    entry->pfn(this, id, 0);
    return true;
}

bool CCmdTarget::OnEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) {
    for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (std::size_t i = 0; i < map->nCount; ++i) {
            const AFX_EVENTSINKMAP_ENTRY& e = map->lpEntries[i];
            if (e.nCtlID == controlId && e.dispid == dispid) {
                e.pfn(this, params);
                return true;
            }
        }
    }
    return false;
}

void CCmdTarget::BeginWaitCursor() {
    // DoWaitCursor keeps a count floored at zero, so calls nest: after two Begins and one End the
    // count is 1 and the wait cursor stays.
    AfxGetApp()->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    AfxGetApp()->DoWaitCursor(-1);
}
