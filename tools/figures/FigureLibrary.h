#pragma once

#include <QString>

#include <ostream>
#include <vector>

class TFigureType;

// The ready-made figure types installed with Kelto. Each is built from code so that it can be
// reviewed and made again; `kelto-figure-library` writes them as ".stk" files.
struct TLibraryFigure {
    QString FileName;  // "dog.stk": the editor names the type after the file, "dog"
    void (*Build)(TFigureType& type);
};

const std::vector<TLibraryFigure>& FigureLibrary();

// Names the figure in test output.
inline void PrintTo(const TLibraryFigure& figure, std::ostream* out) { *out << figure.FileName.toStdString(); }
