/*
 * Finds the program's data folder by looking for ReadMe.txt beside the executable, then at the
 * installed data path relative to it, and otherwise falls back to the executable's folder.
 */
#include "editor/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString ReadMeName = QStringLiteral("ReadMe.txt");

bool HoldsReadMe(const QString& folder) { return QFileInfo::exists(QDir(folder).filePath(ReadMeName)); }

}  // namespace

QString InstalledDataFromExecutable() { return QStringLiteral(KELTO_DATA_FROM_BINDIR); }

QString ProgramDataFolder(const QString& executableFolder)
{
    if (HoldsReadMe(executableFolder))
        return executableFolder;
    // cleanPath folds the relative steps into a plain path.
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(InstalledDataFromExecutable()));
    if (HoldsReadMe(installed))
        return installed;
    return executableFolder;
}
