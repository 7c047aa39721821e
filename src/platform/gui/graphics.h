#pragma once
// Graphics: a drawing surface in units of 1/72 inch (one screen pixel on a
// canvas or an image, one point on paper), y growing downwards.
//
// State: ForeColor (colour of lines, fills and text), TextFont ("System" is the
// platform's interface font), TextSize (in units; 0 means 12), Bold, and the
// pen (PenWidth x PenHeight units): a line is drawn by sweeping a pen-sized
// rectangle hanging right and below its points, so a horizontal line is
// PenHeight thick and a vertical one PenWidth.
//
// Texts are stored bytes (shown through ToDisplay); DrawString draws at a
// baseline, a carriage return or line feed starting a new line TextHeight lower.
//
// Surfaces: PainterGraphics on any QPaintDevice (QImage, QPicture, a printer),
// Canvas::Surface() for a canvas, and OpenPrinterDialog (printing.h) for a page.
#include <memory>
#include <string>
#include <QColor>
#include <QFont>

class QPainter;
class QPaintDevice;

QColor RGB(int red, int green, int blue);

class Graphics {
public:
    virtual ~Graphics() = default;

    void SetForeColor(const QColor& c) { state_.color = c; }
    void SetTextFont(const std::string& font) { state_.font = font; }
    void SetTextSize(double size) { state_.size = size; }
    void SetBold(bool bold) { state_.bold = bold; }
    void SetPenWidth(int w) { state_.penWidth = w < 1 ? 1 : w; }
    void SetPenHeight(int h) { state_.penHeight = h < 1 ? 1 : h; }

    void DrawString(const std::string& text, double x, double y);
    double StringWidth(const std::string& text) const;        // the widest line
    int StringHeight(const std::string& text, double wrapWidth) const;
    int TextHeight() const;

    void DrawLine(double x1, double y1, double x2, double y2);
    void FillRect(double x, double y, double width, double height);
    void ClearRect(double x, double y, double width, double height);

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Starts a new page on a printer; nothing elsewhere.
    virtual void NextPage() {}

    struct State {
        QColor color = Qt::black;
        std::string font = "System";
        double size = 0;
        bool bold = false;
        int penWidth = 1, penHeight = 1;
    };
    // One drawing operation with the state it was drawn in.
    struct Op {
        enum Kind { String, Line, Fill, Clear } kind = String;
        std::string text;
        double x = 0, y = 0, x2 = 0, y2 = 0, width = 0, height = 0;
        State state;
    };

    // The font of a state, sized in units.
    static QFont FontOf(const State& state);
    // Draws one operation on a painter working in units.
    static void Paint(QPainter& painter, const Op& op);

protected:
    virtual void apply(const Op& op) = 0;

private:
    Op opOf(Op::Kind kind, double x, double y) const;
    void applyRect(Op::Kind kind, double x, double y, double width, double height);
    State state_;
};

// Draws on a paint device for the object's lifetime; `unitsToDevice` scales
// units to device pixels (a 600 dpi printer: 600 / 72).
class PainterGraphics : public Graphics {
public:
    explicit PainterGraphics(QPaintDevice* device, double unitsToDevice = 1.0);
    ~PainterGraphics() override;
    int Width() const override;
    int Height() const override;
    QPainter& Painter() { return *painter_; }

protected:
    void apply(const Op& op) override;

private:
    QPaintDevice* device_;
    double scale_;
    std::unique_ptr<QPainter> painter_;
};
