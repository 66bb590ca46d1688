// A call made from the message loop once the current call has returned.
#pragma once

using DEFERREDCALLPROC = void (*)(void* context);

// For what cannot be done inside the call at hand, such as freeing the object, window or dialog
// whose own call is still on the stack. Calls run in the order posted, after the messages
// already posted.
void PostDeferredCall(DEFERREDCALLPROC proc, void* context);

// The commonest such call: deleting an object whose last reference went inside its own call. A
// class whose destructor only this may call makes DeferredDelete<T> its friend.
template <class T>
struct DeferredDelete {
    static void Run(void* object) { delete static_cast<T*>(object); }
};

template <class T>
void PostDeferredDelete(T* object) {
    PostDeferredCall(&DeferredDelete<T>::Run, object);
}
