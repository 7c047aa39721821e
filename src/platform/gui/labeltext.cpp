#include "labeltext.h"

#include <algorithm>
#include <iterator>

#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include "platform/core/text.h"

void SetLabelText(QLabel* label, const std::string& bytes)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(ToDisplay(bytes));
}

std::string LabelText(const QLabel* label) { return FromTyped(label->text()); }

void SetLabelColor(QLabel* label, const QColor& color)
{
    const QPalette& now = label->palette();
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    if (std::all_of(std::begin(groups), std::end(groups), [&](QPalette::ColorGroup g) {
            return now.isBrushSet(g, QPalette::WindowText) && now.color(g, QPalette::WindowText) == color;
        }))
        return;
    QPalette p = now;
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void WidenToText(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

QString BreakToWidth(const QString& text, const QFont& font, int maxWidth)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        const int first = static_cast<int>(lines.size());
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(maxWidth);
            lines << line.mid(l.textStart(), l.textLength());
        }
        layout.endLayout();
        if (lines.size() == first) {
            lines << QString();
            continue;
        }
        // The blanks at a break we made show nothing.
        for (qsizetype i = first; i + 1 < lines.size(); ++i)
            while (lines[i].endsWith(QLatin1Char(' ')))
                lines[i].chop(1);
    }
    return lines.join(QLatin1Char('\n'));
}

void ShowWholeText(QLabel* label, const std::string& bytes, int maxWidth)
{
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    const QString shown = BreakToWidth(ToDisplay(bytes), label->font(), maxWidth);
    label->setText(shown);
    // A single line keeps the designed height: one line is what it was made for.
    const QSize hint = label->sizeHint();
    label->resize(std::max(label->width(), hint.width()),
                  shown.contains(QLatin1Char('\n')) ? std::max(label->height(), hint.height()) : label->height());
}
