#include <gtest/gtest.h>

#include "platform/win/shell/UrlEscape.h"

// A program's path goes into a res:// address: nothing of it may read as another part of a URL.
TEST(UrlEscapeTest, EscapesAllButUnreservedLettersAndSlashes) {
    const struct {
        std::u16string path;
        std::u16string escaped;
    } cases[] = {
        {u"/opt/Veltrisk/Veltrisk", u"/opt/Veltrisk/Veltrisk"},
        {u"/home/a b/x-y_z.~1", u"/home/a%20b/x-y_z.~1"},
        {u"/p#q?r%s&t", u"/p%23q%3Fr%25s%26t"},
        {u"/caf\u00e9/\u0432", u"/caf%C3%A9/%D0%B2"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEscapePath(c.path), c.escaped);
}
