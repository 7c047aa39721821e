#pragma once
// A drawing surface that draws nothing and keeps every operation, so tests can
// read what a layout drew, where and in which state.
#include <vector>
#include "platform/gui/graphics.h"

class RecordingGraphics : public Graphics {
public:
    explicit RecordingGraphics(int width = 612, int height = 792) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void NextPage() override { ++pages_; }
    const std::vector<Op>& Ops() const { return ops_; }
    // Only the operations of one kind, in order.
    std::vector<Op> OpsOf(Op::Kind kind) const
    {
        std::vector<Op> out;
        for (const Op& op : ops_)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
    int Pages() const { return pages_; }

protected:
    void apply(const Op& op) override { ops_.push_back(op); }

private:
    int width_, height_;
    int pages_ = 1;
    std::vector<Op> ops_;
};
