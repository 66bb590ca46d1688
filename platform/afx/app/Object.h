// The root of the framework's classes: objects deleted through a base pointer.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;
};
