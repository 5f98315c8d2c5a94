/*
 * Loads backgrounds, figure types and sprites into the editor's project, each under a
 * TEditor::TStep. A chosen file is first read in full into a new object outside the project. It is
 * added to the project list and selected only after it has been read and, for a background, fitted
 * or allowed to set the canvas size, so an error thrown while reading leaves the lists unchanged.
 * A name already in a list selects that entry instead of loading the file again. Free helpers
 * derive list names, fit pictures to the canvas and build one-segment sprite types.
 */
#include "editor/Loaders.h"

#include "editor/Editor.h"
#include "editor/Interaction.h"
#include "figure/FigureType.h"
#include "core/FileIO.h"
#include "core/FileRefusal.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "images/ImageGeneral.h"
#include "images/JpegCodec.h"
#include "project/Project.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

QString FileName(const QString& path, bool keepExtension)
{
    const QString name = QFileInfo(path).fileName().toLower();
    // Exactly four characters are cut whatever the extension's length. "a.jpeg" gives "a.", and a
    // name shorter than four characters gives an empty string.
    return keepExtension ? name : name.left(std::max<qsizetype>(0, name.size() - 4));
}

namespace {

// The picture scaled into a white canvas of `width` x `height`: stretched to it, or whole and
// centred.
QImage ScaledIntoCanvas(const QImage& picture, int width, int height, TBackgroundFit fit)
{
    // Stretch ignores the aspect ratio and FitInside keeps it; Fill never reaches this helper.
    const Qt::AspectRatioMode mode =
        fit == TBackgroundFit::Stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio;
    // The picture is converted to RGB32 before scaling, so the scaled picture matches the canvas
    // format.
    const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                              .scaled(width, height, mode, Qt::SmoothTransformation);
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The offsets centre the picture. A 400 x 300 picture fitted inside 500 x 500 becomes 500 x
    // 375 and is drawn at (0, 62), with white bands above and below; a stretched picture gets
    // offset 0.
    painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    return canvas;
}

}  // namespace

void FitBackgroundToCanvas(TImageGeneral& picture, int width, int height, TBackgroundFit fit)
{
    if (fit != TBackgroundFit::Fill) {
        const QImage fitted = ScaledIntoCanvas(picture.Picture(), width, height, fit);
        // A JPEG is re-encoded at TImageGeneral::JpegQuality so it stays a JPEG; any other picture
        // takes the fitted bitmap directly.
        if (picture.IsJpeg())
            picture.LoadJpeg(EncodeJpeg(fitted, TImageGeneral::JpegQuality));
        else
            picture.SetBitmap(fitted);
        return;
    }
    // Fill takes the larger of the two ratios so that the scaled picture covers both directions. A
    // 400 x 300 picture on a 600 x 600 canvas gives max(2.0, 1.5) = 2.0, so it is scaled to 800 x
    // 600, and its size is then set to 600 x 600.
    const double factor = std::max(static_cast<double>(height) / picture.PictureHeight(),
                                   static_cast<double>(width) / picture.PictureWidth());
    picture.ScaleBy(factor);
    picture.SetPictureWidth(width);
    picture.SetPictureHeight(height);
}

QImage ReadSpritePicture(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case, so ".GIF" also goes to the GIF reader; an unknown
    // suffix goes to Qt's readers.
    if (suffix == QLatin1String("gif"))
        return ReadFirstGifPicture(path);
    if (suffix == QLatin1String("bmp"))
        return ReadBmpFile(ReadWholeFile(path));
    return ReadPictureWithQt(path);
}

std::unique_ptr<TFigureType> MakeSpriteType(const QImage& picture)
{
    auto type = std::make_unique<TFigureType>();
    type->SetSegmentCount(1);
    type->SetImageCount(1);
    // Image 0 holds the picture and segment 0 shows it, running from handle 0 to handle 1.
    type->Images[0]->LoadFromBitmap(picture);
    type->SegmentImages[0] = 0;
    TSegmentStruct& segment = type->Segments[0];
    segment.StartHandle = 0;
    segment.EndHandle = 1;
    // The segment's length equals the picture's width in pixels, so the segment spans the whole
    // picture.
    segment.Length = static_cast<float>(type->Images[0]->ImageWidth);
    segment.Angle = 0;
    segment.Thickness = 10;
    segment.Kind = skSprite;
    segment.Static = 0;
    type->RebuildHandles();
    return type;
}

// --- Load Background -----------------------------------------------------------------------

void TLoaders::LoadBackground()
{
    TProject& project = editor.Project();
    TInteraction& ui = editor.Interaction();
    // The limit is checked before the dialog, so a full list asks for no file.
    if (project.BackgroundCount() >= TProject::MaxBackgrounds) {
        ui.ShowMessage(TooManyBackgroundsMessage);
        return;
    }
    TInteraction::TOpenRequest request;
    request.Filter = BackgroundFilter;
    const std::optional<QString> path = ui.OpenFile(request);
    if (path)
        LoadBackgroundFile(*path);
}

void TLoaders::LoadBackgroundFile(const QString& path)
{
    TProject& project = editor.Project();
    TInteraction& ui = editor.Interaction();
    // The check is repeated because this method can also be called directly with a path that is
    // already chosen.
    if (project.BackgroundCount() >= TProject::MaxBackgrounds) {
        ui.ShowMessage(TooManyBackgroundsMessage);
        return;
    }
    // The loaded picture, the size it may set and its choice on the canvas are one step.
    TEditor::TStep step(editor, QStringLiteral("Load Background"));
    const QString name = FileName(path, true);
    // Backgrounds are matched with their extension, so "sky.jpg" and "sky.png" are different
    // entries. A match only selects the existing background and reads nothing.
    const int existing = project.FindBackground(name);
    if (existing >= 0) {
        editor.SetBackground(existing);
        return;
    }

    // The picture is read and fitted on its own; only a picture that is ready joins the list.
    auto picture = std::make_unique<TImageGeneral>();
    // A read error leaves the method here, before anything joins the project; the unique_ptr frees
    // the partly read picture.
    ReadNamingTheFile(path, QStringLiteral("a picture"), [&] { picture->LoadPictureFromFile(path); });
    const int width = picture->PictureWidth();
    const int height = picture->PictureHeight();
    bool adoptSize = false;
    if (width != project.AnimationWidth || height != project.AnimationHeight) {
        // A picture outside the canvas sizes the animation accepts is fitted without a question.
        const bool sizeAcceptable = width >= TEditor::MinDimension && width <= TEditor::MaxDimension &&
                                    height >= TEditor::MinDimension && height <= TEditor::MaxDimension;
        // Taking the picture's size is offered only when the project has no frames and both sides
        // lie within MinDimension..MaxDimension. In any other case, or when the user answers No,
        // the user must choose a fit.
        adoptSize = project.FrameCount() == 0 && sizeAcceptable &&
                    ui.AskYesNo(DimensionQuestion, TInteraction::TQuestionKind::Warning);
        if (!adoptSize) {
            const std::optional<int> fit = ui.AskChoice(FitQuestion, FitChoices);
            // Cancel, or an index outside FitChoices, returns with nothing added. A valid index
            // maps onto TBackgroundFit in order: 0 Stretch, 1 FitInside, 2 Fill.
            if (!fit || *fit < 0 || *fit >= FitChoices.size())
                return;
            FitBackgroundToCanvas(*picture, project.AnimationWidth, project.AnimationHeight,
                                  static_cast<TBackgroundFit>(*fit));
        }
    }
    // The other backgrounds are cropped or padded to the new size before the new one joins
    // them, so it is not encoded anew for nothing.
    if (adoptSize)
        editor.SetDimensions(width, height);
    // The new background is added after any size change and then selected by the index the project
    // returns.
    const int index = project.AddBackground(std::move(picture), name);
    editor.SetBackground(index);
}

// --- Load Figure Type ----------------------------------------------------------------------

bool TLoaders::FigureTypeListFull() const
{
    return editor.Project().FigureTypeCount() >= TProject::MaxFigureTypes;
}

int TLoaders::FigureTypeEntry(const QString& name) const
{
    const TFigureTypeList& types = editor.Project().FigureTypes;
    // The scan starts at StickmanSlot, and each entry is one less than its slot, matching the list
    // box's numbering.
    for (int slot = TFigureTypeList::StickmanSlot; slot < types.Count(); ++slot)
        if (types.Name(slot) == name)
            return slot - 1;
    return -1;
}

void TLoaders::AddFigureOfEntry(int entry)
{
    editor.SetFigureTypeSelection(entry);
    // AddFigure takes the slot, which is one more than the entry.
    editor.AddFigure(entry + 1);
}

void TLoaders::LoadFigureTypes(const QString& figuresFolder)
{
    if (FigureTypeListFull()) {
        editor.Interaction().ShowMessage(TooManyFigureTypesMessage);
        return;
    }
    TInteraction::TOpenRequest request;
    request.Filter = FigureTypeFilter;
    request.DefaultExtension = QStringLiteral("stk");
    request.InitialFolder = figuresFolder;
    const QStringList paths = editor.Interaction().OpenFiles(request);
    if (paths.isEmpty())
        return;
    LoadFigureTypeFiles(paths);
}

void TLoaders::LoadFigureTypeFiles(QStringList paths)
{
    if (paths.isEmpty())
        return;
    // The dialog lists the file that had the focus first; it is handled last.
    paths.move(0, paths.size() - 1);
    TEditor::TStep step(editor, QStringLiteral("Load Figure Type"));

    TProject& project = editor.Project();
    TInteraction& ui = editor.Interaction();
    QStringList notLoaded;
    for (const QString& path : paths) {
        // Figure types are listed under their names without an extension.
        const QString name = FileName(path, false);
        const int entry = FigureTypeEntry(name);
        // A type with the same name is not read again; a figure of the existing type is added
        // instead.
        if (entry >= 0) {
            AddFigureOfEntry(entry);
            continue;
        }
        // The limit is checked per file because each loaded type takes a slot. Files past the
        // limit are gathered for one message after the loop.
        if (FigureTypeListFull()) {
            notLoaded << QFileInfo(path).fileName();
            continue;
        }
        // Read into a new type; a refused file leaves the list as it was.
        auto type = std::make_unique<TFigureType>();
        // RunReportingErrors shows a refused file's error and returns false, so the loop goes on
        // with the next file instead of throwing out of the step.
        if (!RunReportingErrors(ui, [&] {
                ReadNamingTheFile(path, QStringLiteral("a Kelto figure type"), [&] { type->LoadFromFile(path); });
            }))
            continue;
        const int slot = project.FigureTypes.Add(std::move(type), name);
        // Add returns the new slot, and the entry is one less.
        AddFigureOfEntry(slot - 1);
    }
    // After all files are handled, the selection is set to entry FigureTypeCount() - 2, replacing
    // the selections AddFigureOfEntry made inside the loop.
    editor.SetFigureTypeSelection(project.FigureTypeCount() - 2);
    if (!notLoaded.isEmpty())
        ui.ShowMessage(TooManyFigureTypesMessage + QStringLiteral("; these files were not loaded: ") +
                       notLoaded.join(QStringLiteral(", ")));
}

// --- Load Sprite ---------------------------------------------------------------------------

void TLoaders::LoadSprite()
{
    TInteraction& ui = editor.Interaction();
    if (FigureTypeListFull()) {
        ui.ShowMessage(TooManyFigureTypesMessage);
        return;
    }
    TInteraction::TOpenRequest request;
    request.Filter = SpriteFilter;
    const std::optional<QString> path = ui.OpenFile(request);
    if (!path)
        return;

    TEditor::TStep step(editor, QStringLiteral("Load Sprite"));
    const QString name = FileName(*path, false);
    const int entry = FigureTypeEntry(name);
    if (entry >= 0) {
        AddFigureOfEntry(entry);
        return;
    }
    // The type is complete before it joins the list, so a picture that cannot be read adds nothing.
    std::unique_ptr<TFigureType> type = MakeSpriteType(
        ReadNamingTheFile(*path, QStringLiteral("a picture"), [&] { return ReadSpritePicture(*path); }));
    const int slot = editor.Project().FigureTypes.Add(std::move(type), name);
    AddFigureOfEntry(slot - 1);
}
