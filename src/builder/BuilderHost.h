#pragma once

class TFigureTypeList;

// What the figure builder needs of the animation editor to hand a finished type over: the open
// project's figure type list, and a way to show the new type in the editor's figure type list
// box and put a figure of it into the edited frame (the editor's AddFigure).
class TBuilderHost {
public:
    virtual ~TBuilderHost() = default;

    virtual TFigureTypeList& ProjectFigureTypes() = 0;
    // The type in `slot` (already in the list, with its name) was just added by the builder.
    virtual void FigureTypeAdded(int slot) = 0;
};
