#pragma once

#include "core/Compression.h"
#include "core/Sections.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ByteReader;
class TProject;

// Project files (".klt"): one zlib stream (level 9) of little-endian data that starts with a
// version byte. Version 3 is read and written, and so is version 4: version 3 followed by
// sections (core/Sections.h), written only when the project needs a section. Version 2 is
// only read.
inline constexpr int ProjectVersion = 3;
inline constexpr int SectionedProjectVersion = 4;
inline constexpr int OldProjectVersion = 2;

using TProjectSectionTable = TSectionTable<TProject>;
using TProjectSectionHandler = TSectionHandler<TProject>;

// The sections of project files this version of Kelto knows: the one place where a capability
// that stores more in a project file registers its tag with its read and write functions.
// Readers and writers below take the table as an argument so that tests can supply their own.
const TProjectSectionTable& ProjectSections();
// The smooth setting's section ("SMTH"), for tests that build tables of their own.
TProjectSectionHandler SmoothSection();
// The styles of the project's figure types ("TSTY").
TProjectSectionHandler TypeStylesSection();

inline const QString IncompatibleProjectMessage =
    QStringLiteral("that .klt file is not compatible with this version of Kelto");
inline const QString DamagedProjectMessage = QStringLiteral("that .klt file is damaged");
inline const QString ProjectTooLargeMessage =
    QStringLiteral("the project is too large to be saved: its data would pass the 1 GiB a project file may "
                   "hold, and the file could not be opened again");

// The most uncompressed data a project file or a recovery file may hold: what the loaders
// inflate at most, 1 GiB (DefaultInflateLimit). Saving refuses more before writing anything,
// since the file could not be opened again.
qsizetype ProjectDataLimit();
// Tests lower the limit to show the refusal without a project of 1 GiB; 0 restores it.
void SetProjectDataLimit(qsizetype bytes);
// Throws KeltoError(ProjectTooLargeMessage) when `size` bytes are more than ProjectDataLimit().
void CheckProjectDataSize(qsizetype size);

// Names are stored as one length byte and at most 255 bytes of 8-bit text; longer names are
// cut to their first 255 characters when written.
inline constexpr int MaxStoredNameLength = 255;

// `name` without its extension: the last four characters are dropped when the fourth from the
// end is "." ("walk.klt" -> "walk", "walk.jpeg" stays); otherwise `name` is returned unchanged.
QString RemoveExtention(const QString& name);

// The sections a save of the project writes: the known ones it needs, then its unknown ones.
TSections ProjectSectionsToWrite(const TProject& project, const TProjectSectionTable& sections = ProjectSections());
// The uncompressed data of the project, from the version byte on: version 3, byte for byte as
// ever, when the project needs no section; otherwise version 4.
QByteArray ProjectData(const TProject& project, const TProjectSectionTable& sections = ProjectSections());
// ProjectData, with where the sound section's content lies in it (for CompressStream's stored
// ranges: encoded sound hardly compresses).
QByteArray ProjectDataAndSoundRanges(const TProject& project, std::vector<TByteRange>& soundRanges,
                                     const TProjectSectionTable& sections = ProjectSections());
// The bytes of a project file: ProjectData compressed as the editor saves it (zlib level 9;
// the sound section's content in stored blocks, which inflate at the speed of a copy).
// Throws KeltoError(ProjectTooLargeMessage) for data the loader would refuse.
QByteArray ProjectFileBytes(const TProject& project, const TProjectSectionTable& sections = ProjectSections());

// Writes the project to `name` + ".klt" (name is a path without extension), compressed,
// through a temporary file renamed over the target. Throws KeltoError when it cannot write, or
// (ProjectTooLargeMessage) when the project is too large to be opened again; then nothing is
// written.
// The caller writes the edited stored frame back first and marks the project saved after.
void SaveProject(const TProject& project, const QString& name);

// Reads a whole project file into a new project, which the caller adopts (TProject::Adopt)
// after asking its save question. Nothing of the open project is touched, so a refused file
// changes nothing. Throws KeltoError: IncompatibleProjectMessage for a version other than 4,
// 3 or 2, DamagedProjectMessage for data that ends early, overruns or names what does not
// exist (a damaged section list among them), "Error" for data that is not a zlib stream.
// `currentFrameRate` is kept by version-2 files, which store none.
std::unique_ptr<TProject> LoadProject(const QString& fileName, int currentFrameRate);
// The same for file bytes already in memory (the compressed file).
std::unique_ptr<TProject> LoadProjectFromBytes(const QByteArray& fileBytes, int currentFrameRate,
                                               const TProjectSectionTable& sections = ProjectSections());
// The same for uncompressed data (version byte first).
std::unique_ptr<TProject> LoadProjectFromData(const QByteArray& data, int currentFrameRate,
                                              const TProjectSectionTable& sections = ProjectSections());

// A project read from uncompressed data together with the file's version and sections.
struct TProjectFileContent {
    std::unique_ptr<TProject> Project;
    TFileLayout Layout;
};
TProjectFileContent ReadProjectFileData(const QByteArray& data, int currentFrameRate,
                                        const TProjectSectionTable& sections = ProjectSections());

// The uncompressed data of a whole project file, version byte first. Throws KeltoError:
// "Error" for data that is not a zlib stream, DamagedProjectMessage for a stream that ends
// early or inflates beyond ProjectDataLimit().
QByteArray InflateProjectFile(const QByteArray& file);

// Readers of the data after the version byte into a freshly made project. The reader's
// positions are absolute within the uncompressed data, which JPEG background records need.
// LoadProjectData reads the version-3 data and leaves the reader after it, where version 4
// has its sections; LoadProjectDataOld insists on the end of the data.
void LoadProjectData(ByteReader& in, TProject& project);
void LoadProjectDataOld(ByteReader& in, TProject& project);
