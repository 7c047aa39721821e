// Run by `cmake --install` on the folders it made in the data folder ("kavora
// Data", its "programData"): they get the rights the program gives a folder
// it makes (SharedRights), so that in a shared installation they follow the
// group of the folder they were made in, whatever the installer's umask.
// A folder that cannot be opened is left as it is: the install goes on.
#include <QByteArray>
#include <fcntl.h>
#include <unistd.h>

#include "sharedrights.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const int fd = ::open(argv[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        SharedRights::GiveAt(QByteArray(argv[i]), fd, SharedRights::Kind::Folder);
        ::close(fd);
    }
    return 0;
}
