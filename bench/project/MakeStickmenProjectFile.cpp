// Writes the benchmarks' Stickmen project to a file, for timing the editor as a whole program:
//     make_stickmen_project FILE [FRAMES [FIGURES]]     (10,000 frames of 10 Stickmen by default)
#include "StickmenProject.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE [FRAMES [FIGURES]]\n", argv[0]);
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int figures = argc > 3 ? std::atoi(argv[3]) : 10;
    if (frames < 1 || figures < 1 || figures > 255) {
        std::fprintf(stderr, "FRAMES must be at least 1 and FIGURES from 1 to 255\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(MakeStickmenProject(frames, figures).File) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
