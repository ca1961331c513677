// The link runs of a text view. ScanLinks makes runs that never overlap, in
// text order, so both their starts and their ends are sorted and every lookup
// is a binary search: painting at the end of a long text costs what it costs
// at the top.
#include <algorithm>
#include <iterator>
#include <vector>
#include <new>

#include "textview/GTextView.h"
#include "textview/GUrl.h"
#include "textview/LinkScan.h"

namespace
{
int RunEnd(const GTextStyle &run)
{
    return run.RunStart + run.RunLen;
}
}  // namespace

void GTextView::ScanLinks()
{
    StyleRuns.clear();
    nextRun_ = 0;
    if (!Buffer)
        return;
    LinkScanner scanner(Buffer.get(), Length);
    LinkSpan link;
    while (scanner.Next(link))
    {
        try
        {
            AddRun(std::make_unique<GUrl>(this, link.start, link.length, link.isEmail));
        }
        catch (const std::bad_alloc &)
        {
            // That link stays plain text; the scan goes on after it.
        }
    }
}

void GTextView::RescanLinks(int pos, int removed, int added)
{
    if (!Buffer)
    {
        ScanLinks();
        return;
    }
    // A link lies inside one stretch of link bytes, and the scan finds the
    // same links in a stretch whatever comes before it: only the stretch
    // round the change is scanned again.
    const char *text = Buffer.get();
    int from = pos, to = pos + added;
    while (from > 0 && IsUrlChar(static_cast<unsigned char>(text[from - 1])))
        --from;
    while (to < Length && IsUrlChar(static_cast<unsigned char>(text[to])))
        ++to;
    const int delta = added - removed;
    auto first = std::partition_point(StyleRuns.begin(), StyleRuns.end(),
                                      [from](const auto &s) { return s->RunStart < from; });
    auto last = std::partition_point(first, StyleRuns.end(),
                                     [end = to - delta](const auto &s) { return s->RunStart < end; });
    for (auto run = last; run != StyleRuns.end(); ++run)
        (*run)->RunStart += delta;
    std::vector<std::unique_ptr<GTextStyle>> found;
    LinkScanner scanner(text + from, to - from);
    LinkSpan link;
    while (scanner.Next(link))
    {
        try
        {
            found.push_back(std::make_unique<GUrl>(this, from + link.start, link.length, link.isEmail));
        }
        catch (const std::bad_alloc &)
        {
            // That link stays plain text; the scan goes on after it.
        }
    }
    auto at = StyleRuns.erase(first, last);
    StyleRuns.insert(at, std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    nextRun_ = 0;
}

void GTextView::AddRun(std::unique_ptr<GTextStyle> run)
{
    if (!run)
        return;
    auto at = std::upper_bound(StyleRuns.begin(), StyleRuns.end(), run->RunStart,
                               [](int start, const auto &s) { return start < s->RunStart; });
    StyleRuns.insert(at, std::move(run));
}

GTextStyle *GTextView::RunAt(int pos) const
{
    auto after = std::upper_bound(StyleRuns.begin(), StyleRuns.end(), pos,
                                  [](int p, const auto &s) { return p < s->RunStart; });
    if (after == StyleRuns.begin())
        return nullptr;
    GTextStyle *run = (after - 1)->get();
    return pos < RunEnd(*run) ? run : nullptr;
}

GTextStyle *GTextView::NextRun(int from)
{
    std::size_t index = nextRun_;
    if (from >= 0)
    {
        auto first = std::partition_point(StyleRuns.begin(), StyleRuns.end(),
                                          [from](const auto &s) { return RunEnd(*s) < from; });
        index = std::size_t(first - StyleRuns.begin());
    }
    index = SkipSelectedRuns(index);
    if (index >= StyleRuns.size())
    {
        nextRun_ = StyleRuns.size();
        return nullptr;
    }
    nextRun_ = index + 1;
    return StyleRuns[index].get();
}

std::size_t GTextView::SkipSelectedRuns(std::size_t index) const
{
    if (SelFrom < 0 || index >= StyleRuns.size())
        return index;
    int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    if (StyleRuns[index]->RunStart < lo || RunEnd(*StyleRuns[index]) >= hi)
        return index;
    // The runs from here that end before hi all start after lo: a block of
    // runs inside the selection, ended by the first that reaches hi.
    auto rest = std::partition_point(StyleRuns.begin() + std::ptrdiff_t(index), StyleRuns.end(),
                                     [hi](const auto &s) { return RunEnd(*s) < hi; });
    return std::size_t(rest - StyleRuns.begin());
}
