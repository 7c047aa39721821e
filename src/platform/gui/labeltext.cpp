#include "labeltext.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextLayout>
#include "platform/core/text.h"
#include "platform/gui/shortentext.h"

namespace {
// The stored text of a label whose shown text may be broken or shortened.
const char* const kStoredText = "kvStoredText";
// What a fitted label shows: the texts before and after the name and the name,
// kept to fit them again when the label's size or font changes.
const char* const kFittedParts = "kvFittedParts";
// A button's width before its first caption given while the program runs.
const char* const kDesignedWidth = "kvDesignedWidth";
// The edge a button kept at its first fit; it keeps it however far it grows.
const char* const kKeepsRightEdge = "kvKeepsRightEdge";

void forgetStoredText(QLabel* label)
{
    if (!label->property(kStoredText).isValid())
        return;
    label->setProperty(kStoredText, QVariant());
    label->setProperty(kFittedParts, QVariant());
    label->setToolTip(QString());
}

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }
std::string textOf(const QVariant& bytes)
{
    const QByteArray b = bytes.toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
}

void SetLabelText(QLabel* label, const std::string& bytes)
{
    forgetStoredText(label);
    label->setTextFormat(Qt::PlainText);
    label->setText(ToDisplay(bytes));
}

std::string LabelText(const QLabel* label)
{
    const QVariant stored = label->property(kStoredText);
    if (!stored.isValid())
        return FromTyped(label->text());
    return textOf(stored);
}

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

namespace {
// The line as a layout breaks it at maxWidth: at a word boundary where it has
// one, else where it must. Nothing for an empty line.
QStringList laidOut(const QString& line, const QFont& font, int maxWidth)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(line, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList parts;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(maxWidth);
        parts << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    return parts;
}
}

QString BreakToWidth(const QString& text, const QFont& font, int maxWidth)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList parts = laidOut(line, font, maxWidth);
        if (parts.isEmpty()) {
            lines << QString();
            continue;
        }
        // The blanks at a break we made show nothing.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            while (parts[i].endsWith(QLatin1Char(' ')))
                parts[i].chop(1);
        lines << parts;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
// The words of a line of a message, each with the blanks before it: a
// name in double quotes (Quoted: a quote in it comes after a backslash) is
// one word, or part of one, whatever blanks it holds.
struct Word {
    QString blanks, text;
};

std::vector<Word> wordsOf(const QString& line)
{
    std::vector<Word> words;
    bool quoted = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const QChar c = line[at];
        if (!quoted && c == QLatin1Char(' ')) {
            if (words.empty() || !words.back().text.isEmpty())
                words.push_back({});
            words.back().blanks += c;
            continue;
        }
        if (words.empty())
            words.push_back({});
        words.back().text += c;
        if (quoted && c == QLatin1Char('\\') && at + 1 < line.size())
            words.back().text += line[++at];
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
    }
    return words;
}

// A word too wide for maxWidth broken to it for the eye only: at line
// separators, which end no paragraph, so that a copied line takes it whole.
QString brokenForTheEye(const QString& word, const QFont& font, int maxWidth)
{
    return laidOut(word, font, maxWidth).join(QChar::LineSeparator);
}
}

QString BreakBetweenWords(const QString& line, const QFont& font, int maxWidth)
{
    const QFontMetrics fm(font);
    QStringList lines;
    QString now;   // the line being filled
    const auto end = [&] {
        while (now.endsWith(QLatin1Char(' ')))
            now.chop(1);
        lines << now;
        now.clear();
    };
    for (const Word& word : wordsOf(line)) {
        // The blanks at a break we made show nothing; the line's indent stays.
        const QString blanks = now.isEmpty() && !lines.isEmpty() ? QString() : word.blanks;
        QString with = now + blanks + word.text;
        if (fm.horizontalAdvance(with) > maxWidth && !now.trimmed().isEmpty()) {
            end();
            with = word.text;
        }
        if (fm.horizontalAdvance(with) <= maxWidth) {
            now = with;
            continue;
        }
        now = brokenForTheEye(with, font, maxWidth);
        end();
    }
    if (!now.isEmpty() || lines.isEmpty())
        lines << now;
    return lines.join(QLatin1Char('\n'));
}

void ShowWholeText(QLabel* label, const std::string& bytes, int maxWidth)
{
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    // A person may copy from it: a command, a path or a name. The keyboard
    // selects in it once it has the focus (a click, or the window's Select All).
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QStringList lines = ToDisplay(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // A command is copied whole from its line: it is never broken.
        if (!IsCommandLine(line.toStdString()))
            line = BreakBetweenWords(line, label->font(), maxWidth);
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    label->setText(shown);
    // A single line keeps the designed height: one line is what it was made for.
    const bool several = shown.contains(QLatin1Char('\n')) || shown.contains(QChar::LineSeparator);
    const QSize hint = label->sizeHint();
    label->resize(std::max(label->width(), hint.width()),
                  several ? std::max(label->height(), hint.height()) : label->height());
}

namespace {
// Where a label draws its text: inside its frame and its margin.
QRect textBox(const QLabel& label)
{
    const int m = label.margin();
    return label.contentsRect().marginsRemoved(QMargins(m, m, m, m));
}

// `text` broken to the label's width; null when it takes more lines than the
// label's height holds.
QString brokenToFit(const QLabel& label, const QString& text)
{
    const QRect box = textBox(label);
    const QFontMetrics fm(label.font());
    const int lines = std::max(1, 1 + (box.height() - fm.height()) / fm.lineSpacing());
    QString broken = BreakToWidth(text, label.font(), box.width());
    return broken.count(QLatin1Char('\n')) < lines ? broken : QString();
}
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

namespace {
// Shows a fitted label's parts as its size and font allow now.
void fitName(QLabel* label)
{
    const QVariantList parts = label->property(kFittedParts).toList();
    if (parts.size() != 3)
        return;
    const QString head = ToDisplay(textOf(parts[0])), name = ToDisplay(textOf(parts[1])),
                  tail = ToDisplay(textOf(parts[2]));
    const QString fitted =
        ShortenToFit(name, [&](const QString& n) { return !brokenToFit(*label, head + n + tail).isNull(); });
    // Nothing of the name fits: the rest of the text is shown, broken to the width.
    label->setText(fitted.isNull() ? BreakToWidth(head + tail, label->font(), textBox(*label).width())
                                   : brokenToFit(*label, head + fitted + tail));
    label->setToolTip(fitted == name ? QString() : PlainToolTip(name));
}

// Fits a label's name again when its size or font changes; a label whose text
// was set otherwise since has no parts and is left alone.
class Refitter : public QObject {
public:
    static constexpr const char* kName = "kvRefitter";
    explicit Refitter(QLabel* label) : QObject(label)
    {
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            fitName(static_cast<QLabel*>(watched));
        return false;
    }
};
}

void ShowFittedName(QLabel* label, const std::string& before, const std::string& name, const std::string& after)
{
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setProperty(kStoredText, bytesOf(before + name + after));
    label->setProperty(kFittedParts, QVariantList{bytesOf(before), bytesOf(name), bytesOf(after)});
    if (!label->findChild<QObject*>(QLatin1String(Refitter::kName), Qt::FindDirectChildrenOnly))
        new Refitter(label);
    fitName(label);
}

namespace {
// The width that shows the button's caption whole: its text, the style's
// margin beside it and the frame around it, as the style sizes a push button.
int captionWidth(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QStyle* style = button.style();
    int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    if (button.autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
        frame += style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, &button);
    }
    const int text = QFontMetrics(button.font()).size(Qt::TextShowMnemonic, button.text()).width();
    return text + style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) + 2 * frame;
}
}

void SetButtonCaption(QPushButton* button, const std::string& caption)
{
    button->setText(ToDisplay(caption));
    FitButtonToCaption(button);
}

void FitButtonToCaption(QPushButton* button)
{
    QVariant designed = button->property(kDesignedWidth);
    if (!designed.isValid()) {
        designed = button->width();
        button->setProperty(kDesignedWidth, designed);
        const QWidget* window = button->parentWidget();
        button->setProperty(kKeepsRightEdge, window && button->geometry().center().x() > window->width() / 2);
    }
    const int width = std::max(designed.toInt(), captionWidth(*button));
    if (width == button->width())
        return;
    // A width the caller fixed is the design, not a limit on the caption.
    button->setMinimumWidth(std::min(button->minimumWidth(), width));
    button->setMaximumWidth(std::max(button->maximumWidth(), width));
    const QRect now = button->geometry();
    const bool keepRight = button->property(kKeepsRightEdge).toBool();
    button->setGeometry(keepRight ? now.right() + 1 - width : now.left(), now.top(), width, now.height());
}
