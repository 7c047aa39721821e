/*
 * Keeps an offscreen image sized in device pixels and draws the widget from it: the backdrop, then
 * what the paint event draws through the Graphics surface. Operations outside a paint ask for a
 * repaint, and those inside one do not.
 */
#include "canvas.h"

#include <QPainter>

// Draws each operation into the canvas's buffer at once and asks for a repaint.
class Canvas::Surface_ : public Graphics {
public:
    explicit Surface_(Canvas& canvas) : canvas_(canvas) {}
    int Width() const override { return canvas_.width(); }
    int Height() const override { return canvas_.height(); }

protected:
    // The buffer is fitted before each operation, so drawing follows a resize. The painter's scope
    // ends before update().
    void apply(const Op& op) override
    {
        canvas_.fitBuffer();
        {
            QPainter painter(&canvas_.buffer_);
            Paint(painter, op);
        }
        if (!canvas_.painting_)
            canvas_.update();
    }

private:
    Canvas& canvas_;
};

Canvas::Canvas(QWidget* parent) : QWidget(parent), surface_(std::make_unique<Surface_>(*this)) {}

Canvas::~Canvas() = default;

void Canvas::SetBackdrop(PicturePtr picture)
{
    backdrop_ = std::move(picture);
    update();
}

Graphics& Canvas::Surface() { return *surface_; }

void Canvas::Event_Open() {}

void Canvas::Event_Paint(Graphics&) {}

void Canvas::fitBuffer()
{
    const qreal ratio = devicePixelRatioF();
    // For example, 200x100 at ratio 2 gives 400x200 pixels.
    const QSize pixels = size() * ratio;
    if (buffer_.size() == pixels && buffer_.devicePixelRatio() == ratio)
        return;
    // A 0x0 widget still gets a 1x1 image to paint into.
    buffer_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(ratio);
    buffer_.fill(Qt::transparent);
}

void Canvas::paintEvent(QPaintEvent*)
{
    fitBuffer();
    buffer_.fill(Qt::transparent);
    if (backdrop_) {
        QPainter painter(&buffer_);
        painter.drawImage(QPointF(0, 0), backdrop_->Image());
    }
    // While set, drawing in Event_Paint does not schedule another repaint. Reset clears it even
    // when Event_Paint throws.
    painting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{painting_};
    Event_Paint(*surface_);
    QPainter(this).drawImage(QPointF(0, 0), buffer_);
}
