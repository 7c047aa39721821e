/*
 * Implements the storage behind SharedText, TextPool and TextBatch. A text of its own is one heap
 * allocation (Node header, bytes, NUL) with its own count. A batch text lives inside a Block whose
 * count covers every holder of any text in it. The low bit of rep_ tells release which of the two
 * to free. TextPool keeps texts in an open-addressed table, with a bit filter and four recent
 * slots in front. TextBatch lays its pending texts out into blocks at make().
 */
#include "common/sharedtext.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <new>
#include <ostream>

SharedText::SharedText(std::string_view text)
{
    if (text.empty())
        return;
    // One allocation holds the header, then the bytes and a NUL, so view() reads the bytes right
    // after the Node; the count starts at 1 for this holder.
    void* memory = ::operator new(sizeof(Node) + text.size() + 1);
    Node* n = new (memory) Node{1, static_cast<uint32_t>(text.size())};
    char* chars = reinterpret_cast<char*>(n + 1);
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    rep_ = reinterpret_cast<uintptr_t>(n);
}

void SharedText::release()
{
    // A block text drops the block's shared count, so the block stays until every copy of every
    // text in it is gone.
    if (rep_ & kInBlock) {
        Block* b = block();
        if (--b->refs == 0) {
            b->~Block();
            ::operator delete(b);
        }
    } else if (rep_) {
        Node* n = node();
        if (--n->refs == 0) {
            n->~Node();
            ::operator delete(n);
        }
    }
    // Zeroing leaves this an empty text, so no later release frees the storage twice.
    rep_ = 0;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text)
{
    return out << text.view();
}

const SharedText* TextPool::lookUp(std::string_view text, size_t hash)
{
    // The four recent slots are tried first; entries still null are skipped.
    for (const Slot* r : recent_)
        if (r && r->hash == hash && r->text.view() == text)
            return &r->text;
    const size_t mask = slots_.size() - 1;
    // Probing stops at the first free slot; the table is kept at most half full, so one is always
    // reached.
    for (size_t i = hash & mask; !slots_[i].text.empty(); i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.hash == hash && slot.text.view() == text) {
            // A hit found in the table replaces the oldest of the four recent entries.
            recent_[nextRecent_++ % kRecent] = &slot;
            return &slot.text;
        }
    }
    return nullptr;
}

SharedText TextPool::get(std::string_view text)
{
    if (text.empty())
        return {};
    const uint64_t mix = mixOf(text);
    const size_t hash = hashOf(mix);
    // A clear filter bit means the text was never added, so the slots are not probed.
    if (const SharedText* found = mayHold(mix) ? lookUp(text, hash) : nullptr)
        return *found;
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    // The new text goes to the first free slot on its probe path, where lookUp will meet it.
    while (!slots_[i].text.empty())
        i = (i + 1) & mask;
    slots_[i] = {hash, SharedText(text)};
    const size_t bit = filterBit(mix);
    filter_[bit / 64] |= uint64_t(1) << (bit % 64);
    // The copy is taken before grow(), which moves the slots and clears recent_.
    SharedText shared = slots_[i].text;
    recent_[nextRecent_++ % kRecent] = &slots_[i];
    // Example: the 513th text in 1024 slots makes 1026 > 1024 and doubles the table to 2048.
    if (++used_ * 2 > slots_.size())
        grow();
    return shared;
}

SharedText TextPool::share(std::string_view text)
{
    const SharedText* found = find(text);
    return found ? *found : SharedText(text);
}

void TextPool::grow()
{
    std::fill(std::begin(recent_), std::end(recent_), nullptr);
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (Slot& s : old) {
        if (s.text.empty())
            continue;
        // The kept hash places each text again without rereading its bytes.
        size_t i = s.hash & mask;
        while (!slots_[i].text.empty())
            i = (i + 1) & mask;
        slots_[i] = std::move(s);
    }
}

namespace {
// A text in a block: its word, its bytes and a NUL, padded to an even size so
// that the next one starts at an even address.
size_t blockedSize(std::string_view text)
{
    // Example: a 5-byte text takes 4 + 5 + 1 = 10 bytes, already even; a 6-byte text needs 11,
    // padded to 12.
    return (sizeof(uint32_t) + text.size() + 1 + 1) & ~size_t(1);
}
// The offset of a text in its block has 24 bits.
constexpr size_t kMaxBlock = size_t(1) << 24;
}

void TextBatch::addApart(SharedText& target, std::string_view text)
{
    if (text.empty())
        target.clear();
    else
        target = SharedText(text);
}

void TextBatch::grow(size_t n)
{
    // The room grows to at least 64 entries, at least double, and at least enough for n more.
    pending_.resize(std::max({size_t(64), pending_.size() * 2, added_ + n}));
}

void TextBatch::make()
{
    using Block = SharedText::Block;
    size_t first = 0;
    while (first < added_) {
        size_t bytes = sizeof(Block), last = first;
        // Texts join a block while its size, header included, stays within the 24-bit offset; the
        // next text opens a new block.
        while (last < added_ && bytes + blockedSize(pending_[last].text) <= kMaxBlock)
            bytes += blockedSize(pending_[last++].text);
        char* const memory = static_cast<char*>(::operator new(bytes));
        // The block's count starts at the number of texts placed in it, one per target.
        new (memory) Block{last - first};
        size_t offset = sizeof(Block);
        for (size_t i = first; i < last; ++i) {
            const std::string_view text = pending_[i].text;
            char* const at = memory + offset;
            // The offset goes above the low byte and the size into it; the size fits because add()
            // queues only texts of at most 255 bytes.
            const uint32_t word = static_cast<uint32_t>(offset << 8 | text.size());
            std::memcpy(at, &word, sizeof word);
            std::memcpy(at + sizeof word, text.data(), text.size());
            at[sizeof word + text.size()] = '\0';
            SharedText& target = *pending_[i].target;
            // The target's old text is released before the target takes its block text.
            if (!target.empty())
                target.release();
            // Every text starts at an even address, so the low bit is free to mark it as a block
            // text.
            target.rep_ = reinterpret_cast<uintptr_t>(at) | SharedText::kInBlock;
            offset += blockedSize(text);
        }
        first = last;
    }
    // Every pending entry has been taken; the room stays for the next batch.
    added_ = 0;
}
