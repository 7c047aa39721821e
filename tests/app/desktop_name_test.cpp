// The program names itself to the desktop at start: the application name its
// menu entry's StartupWMClass gives, this copy's entry, and the emblem as
// every window's icon, at each size drawn.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include "common/desktopidentity.h"
#include "desktop_names.h"
#include "menu_folders.h"
#include "platform/core/folderitem.h"
#include "startup/startup.h"

namespace {
// How far apart two images of one size are: the mean difference of their
// channels (premultiplied, so transparent pixels agree), 0 to 255.
double difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}
}

TEST(DesktopName, EveryWindowShowsTheEmblemAtEachSize)
{
    // The test program's own names and icon come back for the tests after.
    const RestoreDesktopNames restore;
    const QString folder = QStringLiteral("/home/ann/My Kavora");
    SpecialFolder::SetApplicationFolder(folder);
    NameToDesktop();
    SpecialFolder::SetApplicationFolder(QString());

    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Kavora"));

    const QIcon icon = QGuiApplication::windowIcon();
    const QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    // The About window's emblem, which the icon is at every size.
    QImage emblem(QStringLiteral(KAVORA_SOURCE_DIR "/resources/pictures/vun_128.jpg"), "PNG");
    ASSERT_FALSE(emblem.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int n : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(sizes.contains(QSize(n, n)));
        // The image drawn at that size, not one scaled to it.
        const QImage image = icon.pixmap(QSize(n, n)).toImage();
        ASSERT_EQ(image.size(), QSize(n, n));
        const QImage drawn(QStringLiteral(":/icons/emblem-%1.png").arg(n));
        EXPECT_EQ(difference(image, drawn), 0);
        const QImage scaled = emblem.scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (n == 128)
            EXPECT_EQ(difference(image, emblem), 0);
        else
            EXPECT_LT(difference(image, scaled), n < 32 ? 24 : 8);
    }
}

// The entry the running program names (the windows' X resource name, the
// instance part of WM_CLASS that Qt reads from RESOURCE_NAME, and the desktop
// file name) is the one in the menu that starts it: "kavora" for a copy laid
// out as a package whose entry for everyone the menu has; otherwise, also
// where the menu's "kavora" entry starts another copy or there is none, its
// folder's id, under which `kavora-menu add` puts it; the folder's own id for
// an application folder, also one named "bin" that keeps its "kavora Data"
// beside the program.
TEST(DesktopName, TheProgramNamesItsCopysEntry)
{
    const RestoreDesktopNames restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    for (const char* made : {"usr/bin", "usr/share/kavora/programData", "app/bin/kavora Data",
                             "app/share/kavora/programData", "opt/b/bin", "opt/b/share/kavora/programData", "menu"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(made)));
    const MenuFolders menu(QFile::encodeName(root + "/menu"), QFile::encodeName(root + "/share"));
    const std::string usr = (root + "/usr/bin").toStdString(), opt = (root + "/opt/b/bin").toStdString();
    const struct { QString folder; std::string id; bool usrInMenu; } cases[] = {
        {root + "/usr/bin", DesktopEntryId("kavora", usr), false},
        {root + "/opt/b/bin", DesktopEntryId("kavora", opt), false},
        {root + "/usr/bin", "kavora", true},
        {root + "/opt/b/bin", DesktopEntryId("kavora", opt), true},
        {root + "/app/bin", DesktopEntryId("kavora", (root + "/app/bin").toStdString()), false},
        {QStringLiteral("/home/ann/My Kavora"), DesktopEntryId("kavora", "/home/ann/My Kavora"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + (c.usrInMenu ? ", the other in the menu" : ""));
        // The menu's "kavora" entry, that of the copy in usr/bin, or none.
        QDir(root + "/share").removeRecursively();
        if (c.usrInMenu) {
            ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("share/applications")));
            QFile entry(root + "/share/applications/kavora.desktop");
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write(QByteArray::fromStdString(DesktopEntryText(
                DesktopIdentity::EntryFor(usr, DesktopIdentity::Layout::Package, std::string()))));
        }
        SpecialFolder::SetApplicationFolder(c.folder);
        NameToDesktop();
        SpecialFolder::SetApplicationFolder(QString());
        EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), c.id);
        EXPECT_EQ(qgetenv("RESOURCE_NAME").toStdString(), c.id);
    }
    QDir(root + "/share").removeRecursively();
}
