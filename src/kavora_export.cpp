// kavora-export: one user's diary of this installation as a CSV table, for a
// spreadsheet or a dietitian. Status 0 when everything was written, 1 when
// files the program would refuse were left out (each said on standard error),
// 2 when nothing was written (what is wrong said in one line).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <tuple>

#include "export/diaryexport.h"
#include "export/standardoutput.h"
#include "platform/core/atomicsave.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"

namespace {

// Every early return goes through refuse and so ends with status 2; the status 1 is picked only at
// the very end, from how many files the refusals counted.
const int kAllWritten = 0;
const int kFilesLeftOut = 1;
const int kNothingWritten = 2;

void say(const std::string& line)
{
    sayOnStandardError(line);
}

// Says the one line on standard error and hands back kNothingWritten, so each "return refuse(...)"
// in main ends the program with that line and status 2.
int refuse(const std::string& line)
{
    say(line);
    return kNothingWritten;
}

// Whether `path` (absolute) lies inside `folder` (its real path).
bool inside(const QString& path, const QString& folder)
{
    // The output's folder is there (AtomicSave needs it); what is not there
    // cannot be inside.
    const QString real = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // `folder` comes in already canonical, so both sides are real paths; the added '/' keeps a
    // sibling whose name merely begins with the folder's name from counting as inside.
    return !real.isEmpty() && (real == folder || real.startsWith(folder + QLatin1Char('/')));
}

}

int main(int argc, char** argv)
{
    // Every line this program says, the store's own among them, names it.
    SetProgramName("kavora-export");
    // The application object comes first because QCoreApplication::arguments(), which the parser
    // reads, depends on it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavora-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes one user's Kavora diary as a CSV table (UTF-8, RFC 4180), for a spreadsheet.\n"
        "The diary is the one in the \"kavora Data\" folder beside this program (installed as a package: in\n"
        "your own data folder, ~/.local/share/kavora); it is only read.\n"
        "Without --foods: one row per day with food or a weight (totals, shares of calories, weight).\n"
        "Exit status: 0 all written, 1 damaged files left out (said on standard error), 2 nothing written."));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("The user whose diary is written (default: the start-up user, "
                                                 "else the only user)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The first day written."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The last day written."),
                                QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption foods(QStringLiteral("foods"),
                                   QStringLiteral("One row per food eaten instead of one per day."));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("The file written (whole or not at all; default: standard "
                                                   "output)."),
                                    QStringLiteral("FILE"));
    parser.addOptions({user, from, to, foods, output});
    parser.addHelpOption();
    parser.addVersionOption();
    // The parser's message can quote what was typed, so it passes through WithControlsEscaped
    // before it is said.
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(WithControlsEscaped(parser.errorText().toStdString()) +
                      " kavora-export --help lists the options.");
    // showHelp and showVersion print and end the process themselves, so neither falls through to
    // the checks below.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // No positional argument is taken; only the first stray one is named in the refusal.
    if (!parser.positionalArguments().isEmpty())
        return refuse(Quoted(parser.positionalArguments().first().toStdString()) +
                      " is no option. kavora-export --help lists the options.");

    DiaryExport::Request request;
    request.table = parser.isSet(foods) ? DiaryExport::Table::Foods : DiaryExport::Table::Days;
    // Each pair gives the option, where its parsed day goes, and the prefix its refusal starts
    // with. A --to that parseDay rejects ends here as --to, then the quoted text, then "is not a
    // date:" and parseDay's reason.
    for (const auto& [option, day, named] :
         {std::tuple{&from, &request.from, "--from "}, std::tuple{&to, &request.to, "--to "}}) {
        if (!parser.isSet(*option))
            continue;
        const std::string text = parser.value(*option).toStdString();
        std::string why;
        *day = DiaryExport::parseDay(text, &why);
        if (!*day)
            return refuse(named + Quoted(text) + " is not a date: " + why + ".");
    }
    // Checked only when both days are given; equal days pass and give a one-day table.
    if (request.from && request.to && *request.to < *request.from)
        return refuse("--from " + DiaryExport::isoDate(*request.from) + " is after --to " +
                      DiaryExport::isoDate(*request.to) + ": no day lies between them.");

    // An unset --user also reaches findDiary as an empty name, which picks the default user, so an
    // explicit empty one is refused here rather than silently taken as the default.
    if (parser.isSet(user) && parser.value(user).isEmpty())
        return refuse("--user \"\" names no user: give a user's name, or leave --user out for the start-up user.");

    // Lives until the end, where its count() decides between status 1 and 0.
    DiaryExport::Refusals refusals(say);
    std::string problem;
    const std::optional<DiaryExport::Diary> diary = DiaryExport::findDiary(parser.value(user).toStdString(), problem);
    if (!diary)
        return refuse(problem);
    // A diary can be found for a named user who has no folder in the data folder; that is refused
    // rather than written as an empty table.
    if (!diary->userFolder)
        return refuse(Quoted(diary->user) + " (" + diary->chosenBy + ") has no diary in the data folder " +
                      Quoted(diary->dataFolder->NativePath().toStdString()) +
                      ": nothing was written. --user NAME names another user.");

    // The output is made whole beside its place and replaces it only once
    // complete; standard output ("-", as elsewhere, or no --output) gets the
    // rows as they come.
    const QString outputPath = parser.isSet(output) && parser.value(output) != QLatin1String("-")
                                   ? QFileInfo(parser.value(output)).absoluteFilePath()
                                   : QString();
    // Stays null when writing to standard output; the writer below picks its target by this.
    std::unique_ptr<AtomicSave> file;
    StandardOutput standardOutput;
    if (!outputPath.isEmpty()) {
        const std::string shown = Quoted(outputPath.toStdString());
        // Checked before AtomicSave::open, because that call already makes a temporary copy beside
        // the target, so a refused output leaves nothing in the data folder.
        if (inside(outputPath, QFileInfo(diary->dataFolder->NativePath()).canonicalFilePath()))
            return refuse("The output " + shown + " lies in the data folder, which kavora-export never writes: "
                          "choose a file elsewhere.");
        std::string why;
        file = AtomicSave::open(outputPath, &why);
        if (!file)
            return refuse("The output " + shown + " could not be saved: " + why + ".");
    }
    // Each piece goes to the file's temporary copy or straight to standard output; the bool
    // returned lets the writer stop at the first failed write.
    CsvWriter csv([&](std::string_view piece) {
        return file ? file->write(piece.data(), piece.size()) : standardOutput.write(piece);
    });
    DiaryExport::writeTable(*diary, request, csv);
    // commit is reached only if finish succeeded; otherwise `file` is destroyed uncommitted, its
    // destructor cancels, and the old output stays as it was.
    const bool written = csv.finish() && (!file || file->commit());
    if (!written && file)
        return refuse("The output " + Quoted(outputPath.toStdString()) + " could not be saved: " + file->failure() +
                      "; nothing was written.");
    // On standard output, rows written before the failure may already be out, so this message does
    // not claim that nothing was written.
    if (!written)
        return refuse("The standard output could not be written: " + standardOutput.failure() + ".");
    return refusals.count() > 0 ? kFilesLeftOut : kAllWritten;
}
