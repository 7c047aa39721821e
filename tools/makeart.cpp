// Draws the program's pictures and its icons:
//   makeart [pictures folder [icons folder]]
// (default resources/pictures and resources/icons). The pictures are PNG
// images under the names the program asks for; the program reads their format
// from their content. The icons are the emblem at the sizes desktops ask for,
// "emblem-<size>.png": built into the program for its windows and installed
// into the person's icon theme for its menu entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kBlue(40, 110, 190);
const QColor kBlueLight(120, 180, 240);
const QColor kGreen(60, 150, 80);
const QColor kGreenLight(150, 210, 120);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A broad arrow pointing right, with a soft gradient and a dark outline.
QImage bigArrow(bool left)
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    smooth(p);
    if (left) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(3, 12);
    path.lineTo(16, 12);
    path.lineTo(16, 5);
    path.lineTo(29, 16);
    path.lineTo(16, 27);
    path.lineTo(16, 20);
    path.lineTo(3, 20);
    path.closeSubpath();
    QLinearGradient fill(0, 5, 0, 27);
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlue);
    p.setBrush(fill);
    p.setPen(QPen(kBlue.darker(150), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

// A small solid triangle, for the calendar's year buttons.
QImage smallArrow(bool left)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    smooth(p);
    if (left) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(5, 3);
    path.lineTo(12, 8);
    path.lineTo(5, 13);
    path.closeSubpath();
    p.setBrush(QColor(60, 60, 60));
    p.setPen(QPen(QColor(30, 30, 30), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

// The program's emblem: a plate with a leaf, in a green ring, `size` pixels
// square. It is drawn at each size rather than scaled from another, so small
// icons stay sharp: every line keeps at least a pixel's width, and the finer
// lines, which would only blur, are left out where they would be less than a
// pixel: the plate's faint inner ring below 48 pixels, its rim below 32, the
// leaf's vein below 24.
QImage emblem(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    smooth(p);
    const double unit = size / 128.0;
    p.scale(unit, unit);
    const auto pen = [unit](const QColor& colour, double width, Qt::PenCapStyle cap = Qt::SquareCap) {
        return QPen(colour, std::max(width, 1 / unit), Qt::SolidLine, cap);
    };
    QRadialGradient ring(64, 56, 70);
    ring.setColorAt(0, kGreenLight);
    ring.setColorAt(1, kGreen);
    p.setBrush(ring);
    p.setPen(pen(kGreen.darker(140), 3));
    p.drawEllipse(QRectF(4, 4, 120, 120));
    p.setBrush(Qt::white);
    p.setPen(size >= 32 ? pen(QColor(200, 200, 200), 2) : Qt::NoPen);
    p.drawEllipse(QRectF(24, 24, 80, 80));
    if (size >= 48) {
        p.setPen(pen(QColor(225, 225, 225), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(34, 34, 60, 60));
    }
    QPainterPath leaf;
    leaf.moveTo(46, 82);
    leaf.cubicTo(44, 52, 62, 40, 86, 42);
    leaf.cubicTo(88, 66, 72, 84, 46, 82);
    p.setBrush(kGreen);
    p.setPen(pen(kGreen.darker(150), 1.5));
    p.drawPath(leaf);
    if (size >= 24) {
        p.setPen(pen(kGreenLight, 2, Qt::RoundCap));
        p.drawLine(QPointF(48, 80), QPointF(80, 48));
    }
    return image;
}

// "made with C++ and Qt", 209 x 38: plain text in a quiet rounded frame.
QImage badge()
{
    QImage image = canvas(209, 38);
    QPainter p(&image);
    smooth(p);
    p.setBrush(QColor(244, 244, 242));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 208, 37), 8, 8);
    QFont text = p.font();
    text.setPixelSize(14);
    p.setFont(text);
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRectF(0, 0, 209, 38), Qt::AlignCenter, "made with C++ and Qt");
    return image;
}

bool save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "makeart: cannot write %s\n", qPrintable(path));
    return false;
}

bool makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    std::fprintf(stderr, "makeart: cannot make %s\n", qPrintable(folder));
    return false;
}
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/pictures");
    const QString icons = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("resources/icons");
    if (!makeFolder(folder) || !makeFolder(icons))
        return 1;
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"arrow2.pct", bigArrow(false)},   {"arrowLft2.pct", bigArrow(true)}, {"rightArrow.pct", smallArrow(false)},
        {"leftArrow.pct", smallArrow(true)}, {"vun_128.jpg", emblem(128)},   {"toolBadge.png", badge()},
    };
    for (const auto& picture : pictures) {
        if (!save(picture.image, folder, QString::fromLatin1(picture.name)))
            return 1;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        if (!save(emblem(size), icons, QStringLiteral("emblem-%1.png").arg(size)))
            return 1;
    }
    return 0;
}
