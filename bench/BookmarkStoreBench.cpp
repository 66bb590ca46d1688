// The bookmark store and the bookmarks table text at 100, 1,000 and 10,000 bookmarks. Each
// operation starts from a store of that size in a settings file of its own; changes are undone
// outside the timing. Run: bench_bookmarks (Google Benchmark's flags apply).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/BookmarkValue.h"
#include "bookmarks/CorvaneAppConfig.h"
#include "mainwnd/BookmarksTable.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/ProcessHeap.h"
#include "platform/com/TextConv.h"
#include "res/ProgramResources.h"
#include "tests/app/TempFolder.h"

namespace {

constexpr char16_t kTableRow[] = u"<tr>";

// Fills the settings file with n bookmarks; the value, to put back after a change.
CString Fill(benchmark::State& state) {
    const CString value = BookmarkValue(static_cast<int>(state.range(0)));
    if (!WriteBookmarkValue(value)) state.SkipWithError("the settings file cannot be written");
    return value;
}

void Restore(benchmark::State& state, const CString& value) {
    state.PauseTiming();
    if (!WriteBookmarkValue(value)) state.SkipWithError("the settings file cannot be written");
    state.ResumeTiming();
}

// A new bookmark goes after all the others; the whole value is searched for it first.
void AddBookmark(benchmark::State& state) {
    const CString value = Fill(state);
    CCorvaneAppConfig store;
    for (auto _ : state) {
        if (!store.AddBookmark(u"Added", u"https://example.org/added.html"))
            state.SkipWithError("the bookmark was not added");
        Restore(state, value);
    }
}

// The last bookmark: the search for it crosses the whole value.
void RemoveBookmark(benchmark::State& state) {
    const CString value = Fill(state);
    const int last = static_cast<int>(state.range(0)) - 1;
    CCorvaneAppConfig store;
    for (auto _ : state) {
        if (!store.RemoveBookmark(BenchName(last), BenchUrl(last)))
            state.SkipWithError("the bookmark was not removed");
        Restore(state, value);
    }
}

void GetBookmarks(benchmark::State& state) {
    Fill(state);
    CCorvaneAppConfig store;
    for (auto _ : state) {
        const std::vector<Bookmark> bookmarks = store.GetBookmarks();
        if (bookmarks.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the store listed another number of bookmarks");
        benchmark::DoNotOptimize(bookmarks.data());
    }
}

// The bookmarks page's table text for the stored bookmarks, as the main window gets it.
void BookmarksTableText(benchmark::State& state) {
    Fill(state);
    CCorvaneAppConfig store;
    BSTR text = nullptr;
    for (auto _ : state) {
        SysFreeString(text);
        text = CBookmarksTable::Markup(store.GetBookmarks());
    }
    const std::u16string_view table = BstrText(text);
    std::size_t rows = 0;
    for (std::size_t at = table.find(kTableRow); at != std::u16string_view::npos;
         at = table.find(kTableRow, at + 1))
        ++rows;
    SysFreeString(text);
    if (rows != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the table text has another number of rows");
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(AddBookmark)->Apply(Sizes);
BENCHMARK(RemoveBookmark)->Apply(Sizes);
BENCHMARK(GetBookmarks)->Apply(Sizes);
BENCHMARK(BookmarksTableText)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    ConfigureProcessHeap();  // as the program's own
    SetProgramResources(ProgramResources());
    TempFolder folder;
    CWinApp app(u"Veltrisk");
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _wcsdup(Utf8ToWide(folder.Path() + "/AppSettings.ini").c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
