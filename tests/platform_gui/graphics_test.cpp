/*
 * Exercises the drawing layer from several sides: RecordingGraphics keeps each draw call with a
 * copy of the text and pen state in force at that moment; PainterGraphics paints into a QImage or
 * QPicture, checked pixel by pixel; a Canvas runs a Paint event over an optional backdrop picture;
 * PrinterSetup turns a page layout into a setup string and back. Dialogs are answered by a
 * ModalScript queued before the calls that show them. Pixel checks go through inkOf, which finds
 * the bounding box and count of one exact colour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPicture>
#include <QTemporaryDir>
#include "platform/gui/canvas.h"
#include "platform/gui/graphics.h"
#include "recording_graphics.h"
#include "modal_script.h"
#include "platform/gui/printing.h"

namespace {
// Painted pixels of one colour inside an image, as a bounding box and a count.
struct Ink {
    QRect box;
    int count = 0;
};

// Colours must match exactly, so smoothed edge pixels are not counted; the text test below counts
// dark pixels by lightness instead.
Ink inkOf(const QImage& image, QColor colour)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                // The box starts as a null QRect, and uniting with a null rect yields the other
                // rect, so the first matching pixel alone sets the box.
                ink.box = ink.box.united(QRect(x, y, 1, 1));
                ++ink.count;
            }
    return ink;
}

QImage blank()
{
    // ARGB is needed so that the alpha left by ClearRect can be read back.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// A canvas whose Paint event draws what the test gives it.
class PaintedCanvas : public Canvas {
public:
    std::function<void(Graphics&)> paint;

protected:
    void Event_Paint(Graphics& g) override
    {
        // With no function set, a paint draws nothing of its own and only the backdrop shows.
        if (paint)
            paint(g);
    }
};
}

TEST(Graphics, RecordingKeepsPositionsTextsAndState)
{
    RecordingGraphics g(565, 500);
    g.SetTextFont("System");
    g.SetTextSize(10);
    g.SetBold(true);
    g.SetForeColor(RGB(93, 186, 202));
    g.DrawString("Morning Foods", 37, 50);
    g.SetBold(false);
    g.SetPenWidth(3);
    g.DrawLine(30, 30, 30, 450);
    g.FillRect(31, 31, 16, 6);
    g.NextPage();

    // Only the string, the line and the rectangle count as ops; the setters and NextPage add none.
    ASSERT_EQ(g.Ops().size(), 3u);
    const auto strings = g.OpsOf(Graphics::Op::String);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].text, "Morning Foods");
    EXPECT_EQ(strings[0].x, 37);
    EXPECT_EQ(strings[0].y, 50);
    // The string keeps bold true although SetBold(false) came after it, because each op stores the
    // state in force when it was drawn.
    EXPECT_TRUE(strings[0].state.bold);
    EXPECT_EQ(strings[0].state.size, 10);
    EXPECT_EQ(strings[0].state.color, QColor(93, 186, 202));
    EXPECT_EQ(g.Ops()[1].state.penWidth, 3);
    EXPECT_FALSE(g.Ops()[1].state.bold);
    EXPECT_EQ(g.Ops()[2].width, 16);
    // One NextPage after the first page gives 2 pages.
    EXPECT_EQ(g.Pages(), 2);
    EXPECT_EQ(g.Width(), 565);
}

TEST(Graphics, TextMeasuresFollowSizeBoldAndLines)
{
    RecordingGraphics g;
    g.SetTextSize(10);
    const int h10 = g.TextHeight();
    const double w10 = g.StringWidth("Daily Totals");
    EXPECT_GT(h10, 8);
    // A carriage return starts a new line: two lines give twice the line height, and the width is
    // that of the wider line.
    EXPECT_EQ(g.StringHeight("Approx. % \rof Calories", 0), 2 * h10);
    EXPECT_DOUBLE_EQ(g.StringWidth("Approx. % \rof Calories"),
                     std::max(g.StringWidth("Approx. % "), g.StringWidth("of Calories")));
    // A short word stays one line high when given a width of 20.
    EXPECT_EQ(g.StringHeight("By", 20), h10);
    g.SetBold(true);
    EXPECT_GT(g.StringWidth("Daily Totals"), w10);
    g.SetTextSize(20);
    EXPECT_GT(g.TextHeight(), h10);
    g.SetTextSize(0);   // the default size
    // Size 0 measures the same as an explicit size of 12.
    EXPECT_EQ(g.TextHeight(), [] { RecordingGraphics d; d.SetTextSize(12); return d.TextHeight(); }());
}

TEST(Graphics, PenAndRectanglesCoverExactPixels)
{
    QImage image = blank();
    {
        PainterGraphics g(&image);
        g.SetForeColor(Qt::black);
        g.SetPenWidth(3);   // pen 3 wide, 1 high
        // The 3-wide pen grows the vertical line to x 10 to 12, and both ends are inked: y 10 to
        // 40 is 31 rows.
        g.DrawLine(10, 10, 10, 40);   // vertical: 3 wide
        g.DrawLine(20, 50, 60, 50);   // horizontal: 1 high
        g.SetPenWidth(1);
        g.SetForeColor(Qt::red);
        g.FillRect(70, 70, 5, 4);
    }
    // Each line is copied out alone so the other line's black pixels stay out of its box; in the
    // copy the horizontal line's start (20, 50) becomes (5, 5).
    QImage vertical = image.copy(0, 0, 15, 45);
    EXPECT_EQ(inkOf(vertical, Qt::black).box, QRect(10, 10, 3, 31));
    QImage horizontal = image.copy(15, 45, 50, 10);
    // x 20 to 60 is 41 pixels, and the pen's 3-pixel width adds 2 at the right end, giving 43; the
    // pen's height of 1 keeps it 1 row tall.
    EXPECT_EQ(inkOf(horizontal, Qt::black).box, QRect(5, 5, 43, 1));
    EXPECT_EQ(inkOf(image, Qt::red).box, QRect(70, 70, 5, 4));
    // FillRect ignores the pen: 5 by 4 gives exactly 20 red pixels.
    EXPECT_EQ(inkOf(image, Qt::red).count, 20);

    {
        PainterGraphics g(&image);
        g.ClearRect(0, 0, 100, 100);
    }
    // ClearRect leaves transparent pixels, not white ones.
    EXPECT_EQ(image.pixelColor(71, 71).alpha(), 0);
}

TEST(Graphics, StringsDrawAtTheirBaselineOneLinePerCarriageReturn)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    int height = 0;
    {
        PainterGraphics g(&image);
        g.SetForeColor(Qt::black);
        g.SetTextSize(12);
        height = g.TextHeight();
        g.DrawString("H\rH", 10, 30);
    }
    // Text is smoothed: take every clearly dark pixel.
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) {
                ink.box = ink.box.united(QRect(x, y, 1, 1));
                ++ink.count;
            }
    ASSERT_GT(ink.count, 0);
    // Capital H rests on the baseline: the second line's bottom is one line lower.
    EXPECT_NEAR(ink.box.bottom(), 30 + height - 1, 1);
    // The first H rises above its baseline at 30.
    EXPECT_LT(ink.box.top(), 30);

    QPicture picture;
    {
        PainterGraphics g(&picture);
        g.DrawLine(0, 0, 10, 10);
    }
    // A non-empty QPicture shows the same class records drawing into a picture as well as into an
    // image.
    EXPECT_GT(picture.size(), 0u);
}

TEST(Canvas, PaintDrawsOverTheBackdropAndSurfaceDrawsAtOnce)
{
    PaintedCanvas canvas;
    canvas.resize(60, 40);
    int paints = 0;
    canvas.paint = [&](Graphics& g) {
        ++paints;
        g.SetForeColor(Qt::green);
        g.FillRect(0, 0, 10, 10);
    };
    QImage shot = canvas.grab().toImage();
    // One grab runs exactly one paint.
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::green));

    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    canvas.SetBackdrop(std::make_shared<Picture>(red));
    shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::green));
    // The paint draws over the backdrop: green where it filled, the red backdrop elsewhere.
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::red));

    canvas.SetBackdrop(nullptr);   // a picture that did not load
    canvas.paint = nullptr;
    canvas.Surface().SetForeColor(Qt::blue);
    canvas.Surface().FillRect(20, 20, 5, 5);
    EXPECT_EQ(canvas.Surface().Width(), 60);
    // Drawing through Surface shows at once, but a later paint redraws the widget and the blue
    // square is gone; with the backdrop cleared, no red remains either.
    shot = canvas.grab().toImage();   // the next paint erases it
    EXPECT_NE(shot.pixelColor(22, 22), QColor(Qt::blue));
    EXPECT_NE(shot.pixelColor(30, 30), QColor(Qt::red));
}

TEST(Printing, SetupStringRoundTripsAndRejectsStrangers)
{
    PrinterSetup setup;
    // A default setup is 72 dots per inch on a 612 by 792 page, with its printable origin 18
    // points in, given as negative page offsets.
    EXPECT_EQ(setup.HorizontalResolution(), 72);
    EXPECT_EQ(setup.VerticalResolution(), 72);
    EXPECT_EQ(setup.PageLeft(), -18);
    EXPECT_EQ(setup.PageTop(), -18);
    EXPECT_EQ(setup.PageWidth(), 612);
    EXPECT_EQ(setup.PageHeight(), 792);

    PrinterSetup a4;
    a4.SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(36, 20, 36, 20)));
    const std::string text = a4.SetupString();
    PrinterSetup copy;
    copy.SetSetupString(text);
    EXPECT_EQ(copy.SetupString(), text);
    EXPECT_EQ(copy.PageLeft(), -36);
    EXPECT_EQ(copy.PageTop(), -20);
    // A4 landscape is 842 by 595 points, and the 36 and 20 margins show as offsets of -36 and -20.
    EXPECT_EQ(copy.PageWidth(), 842);
    EXPECT_EQ(copy.PageHeight(), 595);

    // Each of these is refused and leaves the default setup: empty, unparsable, a non-numeric
    // height, three margins, a negative margin, and margins of 400 and 400 that together pass the
    // page size.
    for (const std::string bad : {"", "garbage", "kavora-page-1;Letter;612;x;portrait;1,1,1,1",
                                  "kavora-page-1;Letter;612;792;portrait;1,1,1",
                                  "kavora-page-1;Letter;612;792;portrait;-1,1,1,1",
                                  "kavora-page-1;Letter;612;792;portrait;400,1,400,1"}) {
        PrinterSetup s;
        s.SetSetupString(bad);
        EXPECT_EQ(s.SetupString(), PrinterSetup().SetupString()) << bad;
    }
}

TEST(Printing, DialogsGoThroughTheSeamAndAPageReachesThePdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    script.PrintTo(pdf);
    // Answers are used in order: the first page setup is cancelled, and the second is accepted
    // with 9-point margins.
    script.AnswerPageSetup(false).AnswerPageSetup(true, [](PrinterSetup& s) {
        s.SetPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(9, 9, 9, 9)));
    });
    script.AnswerPrint(false).AnswerPrint(true);

    PrinterSetup setup;
    EXPECT_FALSE(setup.PageSetupDialog());
    EXPECT_EQ(setup.PageLeft(), -18);
    EXPECT_TRUE(setup.PageSetupDialog());
    EXPECT_EQ(setup.PageLeft(), -9);

    // The cancelled print dialog yields no Graphics and writes no file.
    EXPECT_EQ(OpenPrinterDialog(setup), nullptr);
    EXPECT_FALSE(QFile::exists(pdf));
    {
        std::unique_ptr<Graphics> page = OpenPrinterDialog(setup);
        ASSERT_NE(page, nullptr);
        // The page is 612 wide less the two 9-point margins, 594.
        EXPECT_EQ(page->Width(), 612 - 18);
        page->SetTextSize(10);
        page->DrawString("Monday, March 15, 2010", 28, 40);
    }
    // The file is read only after the page was destroyed at the closing brace above.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_GT(file.size(), 100);
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // Two page setups and two print dialogs were shown, in the order they were called.
    ASSERT_EQ(script.Shown().size(), 4u);
    EXPECT_EQ(script.Shown()[0].what, "PageSetup");
    EXPECT_EQ(script.Shown()[3].what, "Print");
}
