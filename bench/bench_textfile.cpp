// Reading a text file: time against its size for files of short lines. The
// read is linear when doubling the size about doubles the time.
#include "util/UnitCommentfunctions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main()
{
    QTemporaryDir dir;
    double previous = 0;
    for (int megabytes : {1, 2, 4, 8, 16}) {
        const QString path = dir.filePath(QStringLiteral("lines.jsn"));
        QByteArray text;
        text.reserve(megabytes << 20);
        while (text.size() < (megabytes << 20))
            text += "{\"a\":\r\n";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 1;
        f.close();
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            const QString read = ff::ReadTextFile(path);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            if (read.isEmpty())
                return 1;
        }
        std::printf("ReadTextFile %2d MB of 7-byte lines: %8.3f s%s", megabytes, best, previous > 0 ? "" : "\n");
        if (previous > 0)
            std::printf("  (x%.2f for twice the size)\n", best / previous);
        previous = best;
    }
    return 0;
}
