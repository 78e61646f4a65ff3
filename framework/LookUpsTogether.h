// TLookUpsTogether: the look-ups of a record as a window shows it, made
// together. While one is open, a look-up edit (TVxLookUp, TVxDbLookUp) whose
// find table the server holds leaves its label for later; when the gathering
// ends, the first seeks of all those edits, and whatever the window asks
// with them (its change mark), go in one round trip, and the labels are then
// filled from the answers as each edit fills its own. Tables of this process
// are sought at once, as always: nothing changes for them.
//
// A label is never read stale: reading an edit's label, or ending the
// gathering that holds it, fills the labels first.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TVxLookUp;

class TLookUpsTogether {
public:
    // Opens the gathering (the innermost open one takes the look-ups).
    TLookUpsTogether();
    TLookUpsTogether(const TLookUpsTogether&) = delete;
    TLookUpsTogether& operator=(const TLookUpsTogether&) = delete;
    ~TLookUpsTogether();

    // Ends the gathering: the held edits' seeks, with what `alsoAsk`
    // prefetches, go in one round trip; then the labels are filled. Once
    // only; later calls do nothing.
    void Finish(const std::function<void()>& alsoAsk = {});
    // Ends the gathering for a window that goes: its own edits are not
    // looked up; those of other windows held here are.
    void FinishWithout(const QWidget* window);

    // Called by an edit about to seek: true when an open gathering holds its
    // look-up for later.
    static bool Hold(TVxLookUp* edit);
    // The look-up held for `edit` is made now (with the rest of its gathering).
    static void FillNow(const TVxLookUp* edit);

private:
    static TLookUpsTogether* holding(const TVxLookUp* edit);
    void close();

    std::vector<QPointer<TVxLookUp>> edits_;
    bool open_ = true;
};
