#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class TEditor;
class TFigureType;
class TImageGeneral;

// The list name of a loaded file: the file name without its folder, in lower case; without
// the keep-extension flag its last four characters (a dot and a three-letter extension) are
// cut off. "C:/Figures/Stick.STK" gives "stick", "Sky.JPG" kept whole gives "sky.jpg".
QString FileName(const QString& path, bool keepExtension);

// How a background picture of another size than the canvas is made the canvas size.
enum class TBackgroundFit {
    Stretch,    // scaled to the canvas in each direction on its own, so its proportions change
    FitInside,  // scaled whole into the canvas, centred, with white margins
    Fill,       // scaled to cover the canvas, cut to it keeping its top-left part
};

// Makes a background picture the canvas size in one of those ways. A JPEG stays a JPEG.
void FitBackgroundToCanvas(TImageGeneral& picture, int width, int height,
                           TBackgroundFit fit = TBackgroundFit::Fill);

// The picture of a sprite file: the first image of a ".gif" (extension in any case), a ".bmp"
// with Kelto's reader, any other picture with Qt's readers (PNG, ...). Throws KeltoError when
// the file cannot be read.
QImage ReadSpritePicture(const QString& path);

// A one-segment sprite type showing `picture`: the segment runs along the picture's bottom
// edge from its bottom-left corner (the root) to its bottom-right corner, length the picture's
// width, thickness 10.
std::unique_ptr<TFigureType> MakeSpriteType(const QImage& picture);

// The three loaders of the main window's "File" menu, on the editor's project. Each asks for
// its file through the editor's interaction and ends with the loaded (or the already loaded,
// same-named) entry selected and, for figure types, a figure of it on the canvas. A file that
// cannot be read changes nothing; its error is thrown as KeltoError, except in
// LoadFigureTypes, which reports it and goes on with the other files.
class TLoaders {
public:
    inline static const QString BackgroundFilter = QStringLiteral(
        "Pictures|*.bmp;*.jpg;*.jpeg;*.gif;*.png|Bitmap Image (*.bmp)|*.bmp|JPEG Image (*.jpg)|*.jpg;*.jpeg|"
        "GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|All Files (*)|*");
    inline static const QString FigureTypeFilter = QStringLiteral("Stick Figure File (*.stk)|*.stk");
    inline static const QString SpriteFilter =
        QStringLiteral("Pictures|*.bmp;*.gif;*.png|Bitmap Image (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif|"
                       "PNG Image (*.png)|*.png|All Files (*)|*");
    // Asked when a picture of another size than the canvas is not taking the canvas size; the
    // choices are in the order of TBackgroundFit.
    inline static const QString FitQuestion =
        QStringLiteral("The picture is not the size of the animation. How should it cover the canvas?");
    inline static const QStringList FitChoices = {QStringLiteral("Stretch"), QStringLiteral("Fit Inside"),
                                                  QStringLiteral("Fill")};
    inline static const QString DimensionQuestion =
        QStringLiteral("Would you like to set the animation dimensions to the dimensions of the image?");

    explicit TLoaders(TEditor& editor) : editor(editor) {}

    // "Load Background". Cancel at the fit question loads nothing.
    void LoadBackground();
    // Loads the background picture `path` as "Load Background" does once the file is chosen.
    void LoadBackgroundFile(const QString& path);
    // "Load Figure Type": the files chosen in a dialog that starts in `figuresFolder`.
    void LoadFigureTypes(const QString& figuresFolder);
    // "Load Sprite".
    void LoadSprite();

    // The handling of an already chosen list of figure type files (the dialog's order): the
    // first entry is handled last. Files beyond the limit of figure types are not loaded and
    // are named in one message.
    void LoadFigureTypeFiles(QStringList paths);

private:
    // Entry (0-based, "Stickman" is 0) of the figure type list box with this name, or -1.
    int FigureTypeEntry(const QString& name) const;
    // Selects type entry `entry` and puts a figure of its type on the canvas.
    void AddFigureOfEntry(int entry);
    bool FigureTypeListFull() const;

    TEditor& editor;
};
