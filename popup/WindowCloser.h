// CWindowCloser: the pop-up's own listener on its browser control. The page's title becomes the
// caption, a completed document shows and zooms the window, a page closing its window cancels
// the dialog, and a window the page opens becomes a further pop-up owned by this one.
#pragma once

#include "platform/com/VtableDispatch.h"

class CDerivedHtmlDialog;

class CWindowCloser final : public CVtableDispatch<IDispatch> {
public:
    explicit CWindowCloser(CDerivedHtmlDialog* dialog) : m_pDialog(dialog) {}
    CWindowCloser(const CWindowCloser&) = delete;
    CWindowCloser& operator=(const CWindowCloser&) = delete;

    // Part of its dialog: it counts no references.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    // An event whose arguments are not of the types it relies on is left alone (E_NOTIMPL).
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    CDerivedHtmlDialog* const m_pDialog;

private:
    HRESULT OnTitleChange(DISPPARAMS* params);
    HRESULT OnDocumentComplete();
    HRESULT OnWindowClosing();
    HRESULT OnNewWindow3(DISPPARAMS* params);
};
