#include "DemoScene.h"
#include "FigureLibrary.h"

#include "figure/FigureType.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <exception>

// Writes every figure of the library as a ".stk" file into FOLDER, and with --scene the sample
// animation as the project NAME.klt.
int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--scene") == 0)) {
        std::fprintf(stderr, "usage: kelto-figure-library FOLDER [--scene NAME]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kelto-figure-library: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        for (const TLibraryFigure& figure : FigureLibrary()) {
            TFigureType type;
            figure.Build(type);
            type.SaveToFile(folder.filePath(figure.FileName));
        }
        if (argc == 4)
            SaveProject(*DemoScene(), QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelto-figure-library: %s\n", e.what());
        return 1;
    }
    return 0;
}
