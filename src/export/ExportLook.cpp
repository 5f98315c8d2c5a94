/*
 * Validates an export's scale and output size, and resolves its smoothing into the frame look used
 * for drawing.
 */
#include "export/ExportLook.h"

#include "core/KeltoError.h"
#include "images/ImageGeneral.h"
#include "project/Project.h"

void CheckExportLook(const TProject& project, const TExportLook& look)
{
    // The check is written negated so that a NaN scale, which fails every comparison, is rejected.
    if (!(look.Scale >= TExportLook::MinScale && look.Scale <= TExportLook::MaxScale))
        throw KeltoError(QStringLiteral("the scale must be between %1 and %2")
                             .arg(TExportLook::MinScale)
                             .arg(TExportLook::MaxScale));
    const QSize size = ScaledCanvasSize(project, look.Scale);
    if (!TImageGeneral::SizeAllowed(size.width(), size.height()))
        throw KeltoError(QStringLiteral("a %1 x %2 frame is too large to export").arg(size.width()).arg(size.height()));
}

TFrameLook FrameLookFor(const TProject& project, const TExportLook& look)
{
    // An empty Smooth falls back to the project's SmoothLines setting.
    return TFrameLook{look.Smooth.value_or(project.SmoothLines), look.Scale};
}
