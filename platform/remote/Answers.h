// What the server answered a cursor, kept for a moment so that the same
// question asked again costs no round trip. One store with one rule: an
// answer is used while it is fresh (zv::remote::answerFresh: got in the user
// action still running, or at most about a second after the end of the
// action in which it was got; see Freshness.h), while this station has
// written nothing since (through any of its tables), while nothing was
// refreshed since, and, for what depends on the cursor's order, scope and
// filters (the list, the first record, seeks, the records after a NEXT),
// while those stand as they were.
#pragma once

#include "Freshness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zv::remote {

class Answers {
public:
    using Clock = AnswerClock;
    // A move's answer: whether it found a record, which, and its bytes
    // (empty when none).
    struct Move {
        bool ok = false;
        uint32_t recno = 0;
        std::string bytes;
    };
    // A list the cursor showed, and where each record stands in it.
    struct List {
        std::vector<uint32_t> recnos;
        std::unordered_map<uint32_t, size_t> at;
    };

    // `writes`: the session's count of the station's writes.
    explicit Answers(const std::atomic<uint64_t>& writes) : writes_(writes) {}

    // The order, scope or filters changed (or may have): what depends on
    // them is old.
    void viewChanged() { ++view_; }
    // Everything kept is old (the table read afresh).
    void forget()
    {
        ++view_;
        ++refreshes_;
        rows_.clear();
        memos_.clear();
        seeks_.clear();
    }

    const std::string* row(uint32_t recno) const { return find(rows_, recno, false); }
    // `at`: when it was read (now, unless kept over a refresh).
    void keepRow(uint32_t recno, std::string bytes, Clock::time_point at = answerNow())
    {
        rows_[recno] = {std::move(bytes), stamp(at)};
    }
    const std::string* memo(int field, const std::string& record) const
    {
        return find(memos_, std::make_pair(field, record), false);
    }
    void keepMemo(int field, const std::string& record, std::string text)
    {
        if (memos_.size() >= kMostMemos) memos_.clear();
        memos_[{field, record}] = {std::move(text), stamp(answerNow())};
    }
    const Move* seek(const std::string& key) const { return find(seeks_, key, true); }
    void keepSeek(const std::string& key, Move move)
    {
        const Stamp now = stamp(answerNow());
        if (seeks_.size() >= kMostSeeks) std::erase_if(seeks_, [&](const auto& kept) { return !usable(kept.second.stamp, true); });
        if (seeks_.size() >= kMostSeeks) seeks_.clear();
        seeks_[key] = {std::move(move), now};
    }
    const Move* first() const { return first_ && usable(first_->stamp, true) ? &first_->value : nullptr; }
    void keepFirst(Move move) { first_ = Kept<Move>{std::move(move), stamp(answerNow())}; }
    const List* list() const { return list_ && usable(list_->stamp, true) ? &list_->value : nullptr; }
    // The list last read, fresh or not: only a hint of which rows to read
    // ahead together, never shown.
    const List* lastList() const { return list_ ? &list_->value : nullptr; }
    void keepList(std::vector<uint32_t> recnos)
    {
        List list;
        list.at.reserve(recnos.size());
        for (size_t i = 0; i < recnos.size(); ++i) list.at.emplace(recnos[i], i);
        list.recnos = std::move(recnos);
        list_ = Kept<List>{std::move(list), stamp(answerNow())};
    }
    // The records a NEXT reached and those that followed it, in order.
    const std::vector<uint32_t>* run() const { return run_ && usable(run_->stamp, true) ? &run_->value : nullptr; }
    void keepRun(std::vector<uint32_t> recnos) { run_ = Kept<std::vector<uint32_t>>{std::move(recnos), stamp(answerNow())}; }
    void dropRun() { run_.reset(); }

private:
    struct Stamp {
        Clock::time_point at;
        uint64_t writes = 0, view = 0, refreshes = 0;
    };
    template <class T>
    struct Kept {
        using Value = T;
        T value;
        Stamp stamp;
    };
    // Seeks and memo texts kept at the most.
    static constexpr size_t kMostSeeks = 512;
    static constexpr size_t kMostMemos = 64;

    // A new answer's stamp; what the station's writes made old goes first.
    Stamp stamp(Clock::time_point at)
    {
        const uint64_t writes = writes_.load();
        if (writes != keptWrites_) {
            rows_.clear();
            memos_.clear();
            seeks_.clear();
            keptWrites_ = writes;
        }
        return {at, writes, view_, refreshes_};
    }
    bool usable(const Stamp& s, bool dependsOnView) const
    {
        return s.writes == writes_.load() && s.refreshes == refreshes_ && (!dependsOnView || s.view == view_)
               && answerFresh(s.at, answerNow());
    }
    template <class Map, class Key>
    const typename Map::mapped_type::Value* find(const Map& map, const Key& key, bool dependsOnView) const
    {
        const auto it = map.find(key);
        return it != map.end() && usable(it->second.stamp, dependsOnView) ? &it->second.value : nullptr;
    }

    const std::atomic<uint64_t>& writes_;
    uint64_t view_ = 0, refreshes_ = 0, keptWrites_ = 0;
    std::unordered_map<uint32_t, Kept<std::string>> rows_;
    std::map<std::pair<int, std::string>, Kept<std::string>> memos_;
    std::map<std::string, Kept<Move>> seeks_;
    std::optional<Kept<Move>> first_;
    std::optional<Kept<List>> list_;
    std::optional<Kept<std::vector<uint32_t>>> run_;
};

} // namespace zv::remote
