/*
 * Each drawing call becomes an Op holding a copy of the current colour, font and pen, and is
 * handed to the subclass's apply. The static Paint turns one Op into QPainter calls.
 * PainterGraphics applies each Op at once to a painter scaled from units to device pixels. Text is
 * split into lines the same way for measuring and drawing, using one rounded line height. Lines
 * are drawn as filled pen-shaped areas, not stroked paths.
 */
#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include "platform/core/text.h"

QColor RGB(int red, int green, int blue) { return QColor(red, green, blue); }

namespace {
constexpr int kDefaultTextSize = 12;

QStringList linesOf(const std::string& text)
{
    return ToDisplay(text).split(QLatin1Char('\n'));
}

int lineHeight(const Graphics::State& state)
{
    // Rounded to whole units, e.g. a spacing of 14.6 becomes 15; both TextHeight and DrawString's
    // line step use this value.
    return static_cast<int>(std::lround(QFontMetricsF(Graphics::FontOf(state)).lineSpacing()));
}

// The area a pen-sized rectangle sweeps from one point to another.
QPolygonF sweep(const QPointF& a, const QPointF& b, double pw, double ph)
{
    // Gathers the pen rectangle's four corners at both ends and returns their convex hull: sort by
    // x then y, then build the lower chain forward and the upper chain backward.
    std::vector<QPointF> pts;
    for (const QPointF& p : {a, b}) {
        pts.push_back(p);
        pts.push_back(p + QPointF(pw, 0));
        pts.push_back(p + QPointF(pw, ph));
        pts.push_back(p + QPointF(0, ph));
    }
    std::sort(pts.begin(), pts.end(), [](const QPointF& l, const QPointF& r) {
        return l.x() < r.x() || (l.x() == r.x() && l.y() < r.y());
    });
    auto cross = [](const QPointF& o, const QPointF& p, const QPointF& q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    // Each point enters the hull at most once per pass, so twice the point count is enough room.
    std::vector<QPointF> hull(2 * pts.size());
    size_t k = 0;
    for (const QPointF& p : pts) {
        // A point that makes no strict turn with the last two is popped, so collinear corners are
        // left out.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The upper pass starts at the second-to-last point, and `lower` stops it from popping back
    // into the finished lower chain.
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // The closing step repeats the first point, so that copy is dropped.
    hull.resize(k - 1);
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

// Only an image with an alpha channel, drawn by an engine that supports Porter-Duff composition,
// can have pixels set to transparent; every other device is cleared to white.
bool clearsToTransparent(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    return static_cast<QImage*>(device)->hasAlphaChannel()
        && painter.paintEngine()->hasFeature(QPaintEngine::PorterDuff);
}
}

QFont Graphics::FontOf(const State& state)
{
    QFont font = QGuiApplication::font();
    // "System" and an empty name keep the application font's family.
    if (state.font != "System" && !state.font.empty())
        font.setFamily(ToDisplay(state.font));
    // A size of 0 or less means 12. The pixel size is at least 1, so 0.3 rounds to 0 and becomes
    // 1.
    const double size = state.size > 0 ? state.size : kDefaultTextSize;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setBold(state.bold);
    return font;
}

Graphics::Op Graphics::opOf(Op::Kind kind, double x, double y) const
{
    Op op;
    op.kind = kind;
    op.x = x;
    op.y = y;
    // The Op takes the state as it is now, so later Set calls do not change it.
    op.state = state_;
    return op;
}

void Graphics::applyRect(Op::Kind kind, double x, double y, double width, double height)
{
    Op op = opOf(kind, x, y);
    op.width = width;
    op.height = height;
    apply(op);
}

void Graphics::DrawString(const std::string& text, double x, double y)
{
    Op op = opOf(Op::String, x, y);
    op.text = text;
    apply(op);
}

double Graphics::StringWidth(const std::string& text) const
{
    const QFontMetricsF metrics(FontOf(state_));
    double widest = 0;
    for (const QString& line : linesOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

int Graphics::StringHeight(const std::string& text, double wrapWidth) const
{
    const QFontMetricsF metrics(FontOf(state_));
    int lines = 0;
    for (const QString& line : linesOf(text)) {
        // With no wrap width, or for an empty line, each line counts as one.
        if (wrapWidth <= 0 || line.isEmpty()) {
            ++lines;
            continue;
        }
        // A height of 1e6 leaves the box unbounded. The count is the wrapped height over the
        // spacing, rounded: 45 over 15 gives 3.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, line);
        lines += std::max(1, static_cast<int>(std::lround(box.height() / metrics.lineSpacing())));
    }
    return lines * TextHeight();
}

int Graphics::TextHeight() const { return lineHeight(state_); }

void Graphics::DrawLine(double x1, double y1, double x2, double y2)
{
    Op op = opOf(Op::Line, x1, y1);
    op.x2 = x2;
    op.y2 = y2;
    apply(op);
}

void Graphics::FillRect(double x, double y, double width, double height)
{
    applyRect(Op::Fill, x, y, width, height);
}

void Graphics::ClearRect(double x, double y, double width, double height)
{
    applyRect(Op::Clear, x, y, width, height);
}

void Graphics::Paint(QPainter& painter, const Op& op)
{
    const State& s = op.state;
    // Saving and restoring keeps the pen, brush and composition mode from carrying over into the
    // next Op.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    switch (op.kind) {
    case Op::String: {
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(FontOf(s));
        painter.setPen(s.color);
        const int step = lineHeight(s);
        double y = op.y;
        for (const QString& line : linesOf(op.text)) {
            painter.drawText(QPointF(op.x, y), line);
            y += step;
        }
        break;
    }
    case Op::Line: {
        const double pw = s.penWidth, ph = s.penHeight;
        // An axis-aligned line is a single rectangle. For example, (2,3) to (10,3) with a 2 x 3
        // pen fills x 2, y 3, width 10, height 3.
        if (op.x == op.x2 || op.y == op.y2) {
            painter.fillRect(QRectF(std::min(op.x, op.x2), std::min(op.y, op.y2),
                                    std::fabs(op.x2 - op.x) + pw, std::fabs(op.y2 - op.y) + ph),
                             s.color);
        } else {
            painter.setBrush(s.color);
            painter.drawPolygon(sweep({op.x, op.y}, {op.x2, op.y2}, pw, ph));
        }
        break;
    }
    case Op::Fill:
        painter.fillRect(QRectF(op.x, op.y, op.width, op.height), s.color);
        break;
    case Op::Clear:
        if (clearsToTransparent(painter)) {
            // Source mode writes transparent pixels instead of blending nothing over the old ones.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRectF(op.x, op.y, op.width, op.height), Qt::transparent);
        } else {
            painter.fillRect(QRectF(op.x, op.y, op.width, op.height), Qt::white);
        }
        break;
    }
    painter.restore();
}

PainterGraphics::PainterGraphics(QPaintDevice* device, double unitsToDevice)
    : device_(device), scale_(unitsToDevice > 0 ? unitsToDevice : 1.0), painter_(std::make_unique<QPainter>(device))
{
    painter_->scale(scale_, scale_);
}

// Ending here finishes the painting on the device before the painter is freed.
PainterGraphics::~PainterGraphics() { painter_->end(); }

// Device pixels are divided by the scale and truncated: 5100 pixels at 600/72 gives 612 units.
int PainterGraphics::Width() const { return static_cast<int>(device_->width() / scale_); }
int PainterGraphics::Height() const { return static_cast<int>(device_->height() / scale_); }

void PainterGraphics::apply(const Op& op) { Paint(*painter_, op); }
