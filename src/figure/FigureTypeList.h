#pragma once

#include "figure/FigureType.h"

#include <QString>

#include <memory>
#include <vector>

// The figure type list a figure names its type in. Slot 0 is the figure builder's working
// type, slot 1 the built-in "Stickman"; slots 2 and up are the user's types of the project.
// Each entry carries the name the user sees in the figure type list box.
class TFigureTypeList {
public:
    static constexpr int BuilderSlot = 0;
    static constexpr int StickmanSlot = 1;
    static constexpr int FirstUserSlot = 2;
    static constexpr int MaxCount = 254;

    // Slot 0 empty, slot 1 the Stickman.
    TFigureTypeList();

    int Count() const { return static_cast<int>(entries.size()); }
    TFigureType& Type(int slot) { return *entries[static_cast<size_t>(slot)].type; }
    const TFigureType& Type(int slot) const { return *entries[static_cast<size_t>(slot)].type; }
    const QString& Name(int slot) const { return entries[static_cast<size_t>(slot)].name; }
    void SetName(int slot, const QString& name) { entries[static_cast<size_t>(slot)].name = name; }

    // Appends a type and returns its slot. Callers check MaxCount first.
    int Add(std::unique_ptr<TFigureType> type, const QString& name);
    // Frees the entries from `count` on.
    void Truncate(int count);
    // Frees the entry in `slot` and moves the last entry (type and name) into it.
    void ReplaceWithLast(int slot);
    // Slot of the type with this name among the user's types, or -1; names compare exactly.
    int FindUserType(const QString& name) const;

private:
    struct Entry {
        std::unique_ptr<TFigureType> type;
        QString name;
    };
    std::vector<Entry> entries;
};
