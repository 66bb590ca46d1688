// The changes a churning bookmark writer makes, step by step: each round of 2 * kChurnWindow
// steps adds kChurnWindow bookmarks, then removes them in the order they were added, so every
// step is a real change and the value stays small.
#pragma once

#include <string>

#include "platform/com/TextConv.h"

constexpr long kChurnWindow = 8;

struct ChurnStep {
    bool add;
    std::u16string name;
    std::u16string url;
};

inline ChurnStep ChurnStepAt(long step) {
    const std::u16string round = Utf8ToWide(std::to_string(step / (2 * kChurnWindow)));
    const std::u16string index = Utf8ToWide(std::to_string(step % kChurnWindow));
    return {step % (2 * kChurnWindow) < kChurnWindow, u"page " + index + u" of round " + round,
            u"https://example.org/" + round + u"/" + index};
}
