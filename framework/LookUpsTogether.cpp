#include "LookUpsTogether.h"

#include "VxLookUp.h"

#include "db/KeysTogether.h"

#include <algorithm>

namespace {

// The open gatherings of this thread, innermost last.
thread_local std::vector<TLookUpsTogether*> gatherings;

} // namespace

TLookUpsTogether::TLookUpsTogether() { gatherings.push_back(this); }

TLookUpsTogether::~TLookUpsTogether()
{
    // A window that goes before it shows still leaves its edits named.
    try {
        Finish();
    } catch (...) {
    }
}

bool TLookUpsTogether::Hold(TVxLookUp* edit)
{
    if (gatherings.empty() || !edit) return false;
    if (holding(edit)) return true;
    gatherings.back()->edits_.emplace_back(edit);
    return true;
}

TLookUpsTogether* TLookUpsTogether::holding(const TVxLookUp* edit)
{
    for (TLookUpsTogether* g : gatherings)
        for (const QPointer<TVxLookUp>& e : g->edits_)
            if (e == edit) return g;
    return nullptr;
}

void TLookUpsTogether::FillNow(const TVxLookUp* edit)
{
    if (TLookUpsTogether* g = holding(edit)) g->Finish();
}

void TLookUpsTogether::close()
{
    open_ = false;
    std::erase(gatherings, this);
}

void TLookUpsTogether::FinishWithout(const QWidget* window)
{
    std::erase_if(edits_, [window](const QPointer<TVxLookUp>& e) { return e && window && window->isAncestorOf(e); });
    Finish();
}

void TLookUpsTogether::Finish(const std::function<void()>& alsoAsk)
{
    if (!open_) return;
    std::vector<QPointer<TVxLookUp>> edits;
    edits.swap(edits_);
    close();
    std::erase_if(edits, [](const QPointer<TVxLookUp>& e) { return e.isNull(); });
    // The edits that seek a table in an order another edit asked in another
    // order are filled last: the order they set makes their seeks go apart,
    // and would make the others' answers go too.
    std::vector<QPointer<TVxLookUp>> asked, apart;
    {
        const zv::db::KeysSoughtTogether together;
        std::vector<std::pair<const zv::db::TableDataSet*, QString>> orders;
        for (const QPointer<TVxLookUp>& e : edits) {
            const zv::db::TableDataSet* table = e->FindTable;
            const QString order = e->AskOrder();
            const auto same = std::find_if(orders.begin(), orders.end(), [&](const auto& o) { return o.first == table; });
            if (same != orders.end() && same->second.compare(order, Qt::CaseInsensitive) != 0) {
                apart.push_back(e);
                continue;
            }
            if (same == orders.end()) orders.emplace_back(table, order);
            e->AskAhead();
            asked.push_back(e);
        }
        if (alsoAsk) alsoAsk();
    }
    asked.insert(asked.end(), apart.begin(), apart.end());
    for (const QPointer<TVxLookUp>& e : asked)
        if (e) e->LookupTyped();
}
