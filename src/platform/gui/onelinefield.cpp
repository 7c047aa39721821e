/*
 * Keeps field text on one line. OneLine maps each line break or tab to one space and drops other
 * control characters. OneLineValidator applies it to every edit and moves the cursor to where it
 * falls in the cleaned text.
 */
#include "onelinefield.h"

#include <QLineEdit>
#include <QValidator>

namespace {
bool breaksLine(char16_t c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == 0x2028 || c == 0x2029;
}

class OneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const QString line = OneLine(input);
        if (line != input) {
            // The cursor stays after what was inserted.
            pos = static_cast<int>(OneLine(input.left(pos)).size());
            input = line;
        }
        return Acceptable;
    }
};
}

QString OneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // For example "a\r\nb" becomes "a b", not "a  b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;   // the pair is one break: its LF makes the space
        if (breaksLine(c))
            out += QLatin1Char(' ');
        else if (c >= 0x20 && c != 0x7F)
            out += text[i];
    }
    return out;
}

void KeepOnOneLine(QLineEdit* field)
{
    // A field that already has a validator keeps it and gets no line filtering.
    if (!field->validator())
        field->setValidator(new OneLineValidator(field));
}
