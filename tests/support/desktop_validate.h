#pragma once
// desktop-file-validate (Debian's desktop-file-utils), the freedesktop
// reference check of a desktop entry.
#include <optional>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace TestSupport {

// What desktop-file-validate says of the entry file, and its status; nullopt
// when the tool is not installed.
struct DesktopValidation {
    int status;
    QString said;
};
inline std::optional<DesktopValidation> ValidateDesktopFile(const QString& file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(tool, {file});
    if (!validate.waitForFinished(60000))
        return DesktopValidation{-1, QStringLiteral("desktop-file-validate did not end")};
    return DesktopValidation{validate.exitStatus() == QProcess::NormalExit ? validate.exitCode() : -1,
                             QString::fromUtf8(validate.readAll())};
}

// Whether desktop-file-validate is installed: a test that would skip
// without it asks first, before it installs anything.
inline bool DesktopValidateInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty();
}

inline constexpr char kNoDesktopValidate[] =
    "desktop-file-validate is not installed (the Debian package desktop-file-utils, scripts/deps.sh)";

}
