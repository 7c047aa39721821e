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
#include <compare>
#include <cstdint>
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
    SharedText(const SharedText& other) noexcept : node_(other.node_) { retain(); }
    SharedText(SharedText&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    ~SharedText()
    {
        if (node_)
            release();
    }

    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    SharedText& operator=(std::string_view text) { return *this = SharedText(text); }
    void clear() { *this = SharedText(); }
    SharedText& operator=(const std::string& text) { return *this = SharedText(text); }
    SharedText& operator=(const char* text) { return *this = SharedText(text); }

    std::string_view view() const { return node_ ? std::string_view(bytes(), node_->size) : std::string_view(); }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }

    size_t size() const { return node_ ? node_->size : 0; }
    size_t length() const { return size(); }
    bool empty() const { return node_ == nullptr; }   // a text is never held empty
    const char* c_str() const { return node_ ? bytes() : ""; }
    const char* data() const { return c_str(); }
    char operator[](size_t i) const { return view()[i]; }
    std::string_view::const_iterator begin() const { return view().begin(); }
    std::string_view::const_iterator end() const { return view().end(); }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return str().substr(pos, n); }
    size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.node_ == b.node_ || a.view() == b.view(); }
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
    // One allocation: the header, then the bytes and a NUL.
    struct Node {
        uint32_t refs;
        uint32_t size;
    };
    const char* bytes() const { return reinterpret_cast<const char*>(node_ + 1); }
    void retain() const
    {
        if (node_)
            ++node_->refs;
    }
    void release();

    Node* node_ = nullptr;   // nullptr for the empty text
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

class TextPool {
public:
    // The pool's text equal to `text`, added when missing.
    SharedText get(std::string_view text);
    // The pool's text equal to `text`, otherwise a text of its own (not added).
    SharedText share(std::string_view text);

private:
    const SharedText* lookUp(std::string_view text, size_t hash);
    struct Slot {
        size_t hash = 0;
        SharedText text;   // empty: a free slot
    };
    void grow();
    // Open addressing, kept at most half full; the hash is kept so that a probe
    // rarely has to reach the text itself.
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    size_t used_ = 0;
    // The last texts handed out: records repeat their neighbours' short texts.
    // They point into the slots, so growing forgets them.
    static constexpr size_t kRecent = 4;
    const Slot* recent_[kRecent] = {};
    size_t nextRecent_ = 0;
};
