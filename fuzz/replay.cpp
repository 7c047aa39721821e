// Without libFuzzer: replays files through one reader's checks, or writes the
// seed corpus that the program's own writers make.
//   kavora_fuzz_replay <reader> <file or folder>...
//   kavora_fuzz_replay <reader> --seeds <folder>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include "readers.h"

int main(int argc, char** argv)
{
    const int reader = argc > 2 ? FuzzReaders::index(argv[1]) : -1;
    if (reader < 0) {
        std::fprintf(stderr, "usage: %s <reader> <file or folder>... | --seeds <folder>\n", argv[0]);
        return 2;
    }
    if (std::string(argv[2]) == "--seeds" && argc == 4)
        return FuzzReaders::writeSeeds(reader, QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    int files = 0;
    for (int i = 2; i < argc; ++i) {
        QStringList paths{QString::fromLocal8Bit(argv[i])};
        if (QFileInfo(paths[0]).isDir()) {
            paths.clear();
            QDirIterator it(argv[i], QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
        }
        for (const QString& path : paths) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray data = f.readAll();
            FuzzReaders::run(reader, reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
            ++files;
        }
    }
    std::printf("%s: %d files replayed\n", argv[1], files);
    return 0;
}
