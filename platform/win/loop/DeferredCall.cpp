#include "platform/win/loop/DeferredCall.h"

#include <glib.h>

namespace {

struct DeferredCall {
    DEFERREDCALLPROC proc;
    void* context;
};

gboolean RunDeferredCall(gpointer data) {
    const auto* call = static_cast<DeferredCall*>(data);
    call->proc(call->context);
    return G_SOURCE_REMOVE;
}

void FreeDeferredCall(gpointer data) {
    delete static_cast<DeferredCall*>(data);
}

}  // namespace

// At idle priority, as the posted messages run at the default one: a message posted before the
// call still reaches what the call frees.
void PostDeferredCall(DEFERREDCALLPROC proc, void* context) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunDeferredCall, new DeferredCall{proc, context},
                    FreeDeferredCall);
}
