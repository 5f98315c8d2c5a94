#pragma once

#include <QString>

// The folder that holds the program's own files: ReadMe.txt, the "figures" library and the
// "animations" folder. In a build tree they lie beside the executable; an installed program
// keeps them in its data folder (share/kelto), found from the executable's folder by the
// relative path between the two, whatever the prefix. Without either, the executable's folder,
// so that a missing ReadMe is reported there.
QString ProgramDataFolder(const QString& executableFolder);

// The relative path (or absolute folder) from the installed executable to the data folder.
QString InstalledDataFromExecutable();
