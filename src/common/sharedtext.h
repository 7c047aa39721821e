#pragma once
// SharedText: a stored text (bytes) that its copies share. A food record holds
// three of them, and a diary holds thousands of copies of the same few foods,
// so a copy costs one pointer and a count instead of a string each, and a text
// costs one allocation. The text itself never changes; assigning gives the
// variable a new text. It reads as a std::string (a copy) wherever one is
// needed, and as a std::string_view through view(). Like the records that
// hold it, it belongs to one thread: the count is a plain one.
//
// TextPool: hands out one SharedText per distinct text, so that texts read from
// files share their storage too. A pool keeps what was added alive until it
// goes.
//
// TextBatch: makes many texts in one allocation (a block) instead of one each,
// for readers that make a day's texts at once. Each is a SharedText like any
// other; the block goes with the last text made in it, wherever its copies went.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text);
    explicit SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    explicit SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const SharedText& other) noexcept : rep_(other.rep_) { retain(); }
    SharedText(SharedText&& other) noexcept : rep_(other.rep_) { other.rep_ = 0; }
    ~SharedText()
    {
        if (rep_)
            release();
    }

    // Inline: readers assign texts to every fresh (empty) record field.
    SharedText& operator=(const SharedText& other) noexcept
    {
        const uintptr_t rep = other.rep_;   // taken first: other may be this
        other.retain();
        if (rep_)
            release();
        rep_ = rep;
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        if (this != &other) {
            if (rep_)
                release();
            rep_ = other.rep_;
            other.rep_ = 0;
        }
        return *this;
    }
    SharedText& operator=(std::string_view text) { return *this = SharedText(text); }
    void clear() { *this = SharedText(); }
    SharedText& operator=(const std::string& text) { return *this = SharedText(text); }
    SharedText& operator=(const char* text) { return *this = SharedText(text); }

    std::string_view view() const;
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }

    size_t size() const { return view().size(); }
    size_t length() const { return size(); }
    bool empty() const { return rep_ == 0; }   // a text is never held empty
    const char* c_str() const { return rep_ ? view().data() : ""; }
    const char* data() const { return c_str(); }
    char operator[](size_t i) const { return view()[i]; }
    std::string_view::const_iterator begin() const { return view().begin(); }
    std::string_view::const_iterator end() const { return view().end(); }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return str().substr(pos, n); }
    size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.rep_ == b.rep_ || a.view() == b.view(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const SharedText& a, const std::string& b) { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const SharedText& a, const char* b) { return a.view() <=> b; }

    friend std::string operator+(const SharedText& a, const SharedText& b) { return a.str().append(b.view()); }
    friend std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const SharedText& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(std::string&& a, const SharedText& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const char* a, const SharedText& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const SharedText& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const SharedText& b) { return std::string(1, a).append(b.view()); }
    friend std::string& operator+=(std::string& a, const SharedText& b) { return a.append(b.view()); }

private:
    friend class TextPool;
    friend class TextBatch;
    // A text of its own is one allocation: this header, then the bytes and a NUL.
    struct Node {
        uint32_t refs;
        uint32_t size;
    };
    // A text made in a batch sits in the batch's block, at an even address: a
    // 32-bit word (its offset from the block's start above, its size in the low
    // byte), then the bytes and a NUL. The block counts the holders of all its
    // texts. rep_ points at such a text with its lowest bit set.
    struct Block {
        size_t refs;
    };
    static constexpr uintptr_t kInBlock = 1;
    static uint32_t wordOf(uintptr_t rep)
    {
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(rep & ~kInBlock), sizeof word);
        return word;
    }
    Node* node() const { return reinterpret_cast<Node*>(rep_); }
    Block* block() const
    {
        return reinterpret_cast<Block*>(reinterpret_cast<char*>(rep_ & ~kInBlock) - (wordOf(rep_) >> 8));
    }
    void retain() const
    {
        if (rep_ & kInBlock)
            ++block()->refs;
        else if (rep_)
            ++node()->refs;
    }
    void release();

    uintptr_t rep_ = 0;   // 0 for the empty text
};

inline std::string_view SharedText::view() const
{
    if (rep_ & kInBlock)
        return {reinterpret_cast<const char*>(rep_ & ~kInBlock) + sizeof(uint32_t), wordOf(rep_) & 0xFF};
    if (rep_)
        return {reinterpret_cast<const char*>(node() + 1), node()->size};
    return {};
}

std::ostream& operator<<(std::ostream& out, const SharedText& text);

class TextPool {
public:
    // The pool's text equal to `text`, added when missing.
    SharedText get(std::string_view text);
    // The pool's text equal to `text`, otherwise a text of its own (not added).
    SharedText share(std::string_view text);
    // The pool's text equal to `text`, or nullptr; valid until the next get().
    // Inline up to the filter: most texts looked up and not there (a logged
    // food of its own) end there, without a call.
    const SharedText* find(std::string_view text)
    {
        if (text.empty())
            return nullptr;
        const uint64_t mix = mixOf(text);
        return mayHold(mix) ? lookUp(text, hashOf(mix)) : nullptr;
    }

private:
    // Looks in the slots only: the filter said the text may be there.
    const SharedText* lookUp(std::string_view text, size_t hash);
    // A text's length and at most four 8-byte words (start, middle, end), each
    // spread over the high bits by a multiplication: texts that agree there
    // only share a probe sequence. Its high bits alone serve the filter, so
    // that a text not there costs no more than this.
    static uint64_t mixOf(std::string_view text)
    {
        const char* p = text.data();
        const size_t n = text.size();
        uint64_t a = 0, b = 0, c = 0, d = 0;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&d, p + n - 8, 8);
            if (n >= 16)
                std::memcpy(&b, p + 8, 8);
            if (n >= 24)
                std::memcpy(&c, p + n / 2 - 4, 8);
        } else {
            for (size_t i = 0; i < n; ++i)
                a = a << 8 | static_cast<unsigned char>(p[i]);
        }
        return (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (c * 0x165667B19E3779F9ull) ^
               (d * 0xD6E8FEB86659FD93ull) ^ n;
    }
    // The mix with its high bits spread over the low ones, for the slots.
    static size_t hashOf(uint64_t mix)
    {
        uint64_t h = mix ^ (mix >> 31);
        h *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
    bool mayHold(uint64_t mix) const
    {
        const size_t bit = filterBit(mix);
        return filter_[bit / 64] >> (bit % 64) & 1;
    }
    struct Slot {
        size_t hash = 0;
        SharedText text;   // empty: a free slot
    };
    void grow();
    // Open addressing, kept at most half full; the hash is kept so that a probe
    // rarely has to reach the text itself.
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    size_t used_ = 0;
    // One bit per range of mixes for the texts added: most texts looked up and
    // not there (a logged food of its own) are told apart here without a probe.
    static constexpr int kFilterBitsLog2 = 14;
    static constexpr size_t kFilterBits = size_t(1) << kFilterBitsLog2;
    uint64_t filter_[kFilterBits / 64] = {};
    static size_t filterBit(uint64_t mix) { return static_cast<size_t>(mix >> (64 - kFilterBitsLog2)); }
    // The last texts handed out: records repeat their neighbours' short texts.
    // They point into the slots, so growing forgets them.
    static constexpr size_t kRecent = 4;
    const Slot* recent_[kRecent] = {};
    size_t nextRecent_ = 0;
};

class TextBatch {
public:
    // `target` becomes `text` at the next make(). The bytes must stay as they
    // are until then, and so must the target. A text over 255 bytes becomes a
    // text of its own. Inline and small: a reader adds most texts it reads.
    void add(SharedText& target, std::string_view text)
    {
        if (text.empty() || text.size() > 0xFF)
            return addApart(target, text);
        if (added_ == pending_.size())
            grow(1);
        pending_[added_++] = {&target, text};
    }
    // Room for n more texts, so that adding them (none over 255 bytes) cannot fail.
    void reserve(size_t n)
    {
        if (pending_.size() - added_ < n)
            grow(n);
    }
    // Makes the texts added since the last make() or clear(), in as few blocks
    // as their size allows, and gives each to its target.
    void make();
    // Forgets the texts added since the last make(): their targets stay as they were.
    void clear() { added_ = 0; }

private:
    struct Pending {
        SharedText* target;
        std::string_view text;
    };
    void addApart(SharedText& target, std::string_view text);
    void grow(size_t n);
    // The room stays from one make() to the next; the first added_ entries are taken.
    std::vector<Pending> pending_;
    size_t added_ = 0;
};
